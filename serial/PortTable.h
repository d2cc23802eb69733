#pragma once
// The user's table of port names: section "Ports" of the program's INI file,
// for example "COM1=/dev/ttyUSB0", and beside each name its options
// ("COM1LowLatency=True", "COM1RS485=on,...": Rs485Text.h). The file is read at every lookup, so a change
// takes effect at the next open.
//
// Threads: UI thread (the INI functions are not serialised).
#include "platform/serial/PortNames.h"
#include "platform/serial/PortOptions.h"
#include "serial/ProgramIni.h"

#include <string>

inline constexpr char kPortsSection[] = "Ports";
// The key of a port's option: the port name and this suffix.
inline constexpr char kLowLatencySuffix[] = "LowLatency";

// A lookup reading section "Ports" of the INI file at iniPath.
TPortLookup IniPortLookup(std::string iniPath);
// The options of a port name from the same section; a missing key is off.
TPortOptionsLookup IniPortOptionsLookup(std::string iniPath);
