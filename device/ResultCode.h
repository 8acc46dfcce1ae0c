// Status of nearly every library operation; failures are values, never exceptions.
#pragma once
#include <cstdint>

typedef int32_t ResultCode;

constexpr ResultCode RESULT_OK = 0;
constexpr ResultCode RESULT_ERROR = -1;
constexpr ResultCode RESULT_NOT_APPLICABLE = 1;
constexpr ResultCode RESULT_SPEED_MISMATCH = 2;
// Another burner held the controller's burn lock throughout the wait.
constexpr ResultCode RESULT_BURN_BUSY = 3;
