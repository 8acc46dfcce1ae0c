// Stand-in declarations; see platform/posix/winsock.cpp.
#pragma once
#include "qz/posix/types.h"
