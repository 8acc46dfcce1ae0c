// Names with dots in them that do not climb: the check lets these pass.
#pragma once
#include "qz/win32.h"
#include "HexWord..h"
#include "qz/..hidden.h"
#include ".../HexWord.h"
// #include "../gui/HexWord.h" is only spoken of here, and
/* #include "../gui/HexWord.h" */ here.
