// Stand-in declarations; see platform/posix/console.cpp.
#pragma once
#include "qz/posix/types.h"
