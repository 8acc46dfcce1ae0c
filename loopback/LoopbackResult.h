// The outcome of one frame test (EthernetLoopbackHelper::startLoopback).
// Callers treat every value but LOOPBACK_PASS as a failed test.
#pragma once
#include <cstdint>

typedef int32_t LoopbackResult;

// Every frame of every round was captured twice as required.
constexpr LoopbackResult LOOPBACK_PASS = 0;
// A frame used up its retry budget; the last event was a receive timeout.
constexpr LoopbackResult LOOPBACK_TIMEOUT = 1;
// A frame used up its retry budget; the last event was a frame that did not match.
constexpr LoopbackResult LOOPBACK_MISMATCH = 2;
// The run was asked to stop (requestStop): no frame was sent after the request.
constexpr LoopbackResult LOOPBACK_STOPPED = 3;
// No adapter matches the key, the capture cannot be opened, or a frame cannot
// be built. Any other negative value is a receive error of the capture library.
constexpr LoopbackResult LOOPBACK_ADAPTER_NOT_FOUND = -1;
