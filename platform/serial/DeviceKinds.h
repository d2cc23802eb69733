#pragma once
// The device a serial port component uses unless it is given one: a router
// over every kind of port the program knows, the termios device for plain
// device paths.
//
// Threads: UI thread.
#include "platform/serial/ComDevice.h"

#include <memory>

std::unique_ptr<TComDevice> MakeSystemDevice();
