#pragma once
// The folder of the running executable, from /proc/self/exe.
//
// Threads: any. Errors: an empty text when the link cannot be read.
#include <string>

// The executable's full file name up to and including its last "/"; empty when
// it cannot be determined.
std::string ExecutableFolder();
