#pragma once
// Why a port did not open, or why an open one was lost, in two forms built
// from one decision: the
// sentence the window shows ("COM3 (/dev/ttyUSB0): permission denied; add
// your user to the dialout group") and the line the channel port module
// writes to stderr, which adds the failing step and the system's own text.
// The reason is the one the port's kind gives the failing step
// (DeviceKinds.h), else the errno's.
//
// Threads: pure functions, any thread.
#include "platform/serial/ComDevice.h"

#include <string>

// The reason alone, for a user: "no such device", "in use by process 4711
// (minicom)", "this is the system console and is never opened"...
std::string OpenFailureReason(const TSysResult& failure, const TDeviceHolder& holder);

// "COM3 (/dev/ttyUSB0): " + the reason; the device is left out when it is the
// port name itself. A detail follows the reason after "; " ("asked 256000
// Bd, the adapter runs 9600 Bd").
std::string OpenFailureSentence(const std::string& portName, const std::string& devicePath,
                                const TSysResult& failure, const TDeviceHolder& holder,
                                const std::string& detail = {});

// "cannot open " + the sentence + " [step: system text]" (PrintErrorLine adds the prefix).
std::string OpenFailureMessage(const std::string& portName, const std::string& devicePath,
                               const TSysResult& failure, const TDeviceHolder& holder,
                               const std::string& detail = {});

// The same for an open port whose device was lost (TComPortN::LastLoss):
// "lost " + the sentence + " [step: system text]".
std::string DeviceLostMessage(const std::string& portName, const std::string& devicePath, const TSysResult& loss);
