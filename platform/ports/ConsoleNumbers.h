#pragma once
// The device numbers of the system's active consoles, from /proc/consoles
// (each line ends in "major:minor"). The console's serial line belongs to the
// system: a terminal program lists it but never opens it.
//
// Threads: any thread.
#include <string_view>
#include <sys/types.h>
#include <vector>

// Device numbers in the text of /proc/consoles.
std::vector<dev_t> ParseConsoleNumbers(std::string_view procConsoles);
// Those of this machine, read now.
std::vector<dev_t> ActiveConsoleNumbers();
