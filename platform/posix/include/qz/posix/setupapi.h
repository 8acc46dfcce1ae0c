// Stand-in declarations; see platform/posix/setupapi.cpp.
#pragma once
#include "qz/posix/types.h"
