// A path that goes down into a folder and climbs back out past it.
#include "qz/../../gui/HexWord.h"
