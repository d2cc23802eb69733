#pragma once
// The sentence of a line setting the open port refused: which channel's
// port, who refused (the server of a network port, else the device), the
// setting asked for and what the port kept, for example
// "COM6: the server refused 1.5 stop bits; the port keeps 1".
//
// Threads: pure, any thread.
#include "platform/serial/ComTypes.h"

#include <string>

// asked and kept differ in the refused setting; when they do not differ at
// all, the sentence names the line settings as a whole.
std::string RefusedSettingSentence(const std::string& portName, const std::string& devicePath,
                                   const TLineSettings& asked, const TLineSettings& kept);
