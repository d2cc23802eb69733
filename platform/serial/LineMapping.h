#pragma once
// Pure mapping from line settings to raw terminal settings, and the check that
// settings read back from a device are the ones requested.
//
// The mapping gives raw, non-canonical mode: no echo, no signals, no output
// processing, no software flow control (17 and 19 are data), receiver on,
// modem control lines ignored for reading (CLOCAL), reads return as soon as
// one byte is there (VMIN 1). Breaks and bytes with errors are marked in the
// input stream (PARMRK, INPCK) so the reader can tell them from data, where
// the line can have them at all (LineForFraming).
//
// Threads: pure functions, any thread.
#include "platform/serial/ComTypes.h"
#include "platform/serial/RawLine.h"

#include <optional>

// nullopt for settings no device can take: brCustom without a rate or a value
// outside an enumeration, 1.5 stop bits with 6 to 8 data bits, 2 stop bits with 5.
std::optional<TRawLine> MapLineSettings(const TLineSettings& settings);

// How much of the framing a device keeps: a pseudo-terminal carries no
// character framing and always reports 8 data bits without parity.
enum class TFraming { Real, Virtual };

// The line as a device of the given framing takes it. A pseudo-terminal
// carries no breaks and no parity or framing errors, so its input is left
// unmarked: the bytes are then read as they are, and the kernel passes them
// on its bulk path instead of looking at every character.
TRawLine LineForFraming(const TRawLine& line, TFraming framing);

// True when got shows everything requested in want that the device can hold,
// but for the rate, which drivers round (RateReadBack.h judges it).
bool LineReadBackMatches(const TRawLine& want, const TRawLine& got, TFraming framing);
