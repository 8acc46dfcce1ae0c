// A device header that reaches the GUI's folder by a relative path, as one
// did: the include check refuses it.
#pragma once
#include "../gui/HexWord.h"
