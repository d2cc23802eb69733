#pragma once
// The sentence about a driver that refused low latency at an open ("COM3:
// the driver has no low-latency mode"), for the channel's wide status panel;
// the open itself went on.
//
// Threads: pure functions, any thread.
#include "platform/system/SysCall.h"

#include <string>

// Empty when refusal is Ok (taken, or not asked for).
std::string LowLatencyNotice(const std::string& portName, const TSysResult& refusal);
