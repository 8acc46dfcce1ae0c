// Stand-in declarations; see platform/posix/profile.cpp.
#pragma once
#include "qz/posix/types.h"
