// Stand-in declarations; see platform/posix/debug.cpp.
#pragma once
#include "qz/posix/types.h"
