#pragma once
// What each item of a channel's line-setting combo boxes stands for: the
// baud, parity, data-bit and stop-bit tables give the port component's
// enumeration value by item index, the handshake table the mode number. One
// set of tables serves both channels.
//
// Threads: constant data, any thread.
#include "platform/serial/ComTypes.h"

#include <cstdint>
#include <optional>

// The value of item `index`; nothing for an index outside the table
// (-1 when no item is selected).
std::optional<TBaudRate> BaudRateOfItem(int index);
std::optional<TParityBits> ParityOfItem(int index);
std::optional<TDataBits> DataBitsOfItem(int index);
std::optional<TStopBits> StopBitsOfItem(int index);
std::optional<int> HandshakeOfItem(int index);
