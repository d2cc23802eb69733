#pragma once
// The user's table of port names: section "Ports" of the program's INI file,
// for example "COM1=/dev/ttyUSB0". The file is read at every lookup, so a
// change takes effect at the next open.
//
// Threads: UI thread (the INI functions are not serialised).
#include "platform/serial/PortNames.h"
#include "serial/ProgramIni.h"

#include <string>

// A lookup reading section "Ports" of the INI file at iniPath.
TPortLookup IniPortLookup(std::string iniPath);
