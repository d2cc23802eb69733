#pragma once
// The sentence about a rate a device did not make as asked: "COM3: asked
// 3500000 Bd, the adapter runs 3000000 Bd" (the server, for a network
// port). The window shows it in the channel's wide status panel; an open
// that failed because the device refused the rate adds it to its reason.
//
// Threads: pure functions, any thread.
#include "platform/serial/ComPortN.h"

#include <string>

// "asked 3500000 Bd, the adapter runs 3000000 Bd"; "... runs no rate" for 0.
std::string RateReport(const std::string& devicePath, const TComPortN::TRateInForce& rate);

// portName + ": " + the report; empty while the rate lies within the
// tolerance of the one asked.
std::string RateNoticeSentence(const std::string& portName, const std::string& devicePath,
                               const TComPortN::TRateInForce& rate);
