// A climbing include in a header of another extension.
#pragma once
#include "../gui/HexWord.h"
