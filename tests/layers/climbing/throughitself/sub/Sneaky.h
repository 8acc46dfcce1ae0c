// A header that starts its path at its own folder before climbing out of it.
#pragma once
#include "./../../gui/HexWord.h"
