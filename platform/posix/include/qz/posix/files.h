// Stand-in declarations; see platform/posix/files.cpp.
#pragma once
#include "qz/posix/types.h"
