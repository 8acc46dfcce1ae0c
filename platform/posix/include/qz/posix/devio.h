// Stand-in declarations; see platform/posix/devio.cpp.
#pragma once
#include "qz/posix/types.h"
