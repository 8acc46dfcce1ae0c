// Stand-in declarations; see platform/posix/version.cpp.
#pragma once
#include "qz/posix/types.h"
