// A climbing path given to the GNU include_next.
#pragma once
#include_next "../gui/HexWord.h"
