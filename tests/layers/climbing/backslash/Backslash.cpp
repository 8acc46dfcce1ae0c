// A climbing path with Windows separators, as MinGW takes it.
#include "..\gui\HexWord.h"
