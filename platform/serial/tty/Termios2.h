#pragma once
// Any bit rate through the kernel's termios2 interface (BOTHER). Kept apart
// because <asm/termbits.h> and <termios.h> cannot be included in one file.
//
// Threads: any thread; the calls act on the descriptor at once.
#include "platform/serial/RawLine.h"
#include "platform/system/SysCall.h"

// Applies line at once (TCSETS2): flags, VMIN/VTIME and the speed in both
// directions. Control characters other than VMIN/VTIME keep their values.
TSysResult SetRawLine(int fd, const TRawLine& line);

// Reads the settings in force (TCGETS2); the speed is the output speed.
TSysResult GetRawLine(int fd, TRawLine& line);
