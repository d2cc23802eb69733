#pragma once
// The RS-485 settings of a port as its key in section "Ports" holds them,
// beside the mapping: "COM3RS485=on,rts-on-send=high,rts-after-send=low,
// delay-before=0,delay-after=0,rx-during-tx=off", or "off". The first word
// is on or off; the others may come in any order, and a missing one has its
// default (TRs485Settings). A key that is absent leaves the driver's RS-485
// mode as it is; "off" turns it off at every connect.
//
// Threads: pure functions, any thread.
#include "platform/serial/PortOptions.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr char kRs485Suffix[] = "RS485";

// The text of settings (the full form when enabled, "off" otherwise).
std::string Rs485Text(const TRs485Settings& settings);

// nullopt for a text that is not of that form (an unknown word, a delay
// that is not a whole number of milliseconds up to kMaxRs485DelayMs...).
std::optional<TRs485Settings> ParseRs485(std::string_view text);
