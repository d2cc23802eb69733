#pragma once
// What a port is asked for at every open beyond its line settings, kept per
// COM in the user's table beside the device it stands for (serial/PortTable.h).
// - LowLatency: ask the driver to deliver what it receives at once
//   (ASYNC_LOW_LATENCY); off leaves the driver as it is. A driver that
//   refuses it is told, and the open goes on.
// - Rs485: the driver's RS-485 mode (TIOCSRS485), which switches RTS around
//   what is sent; none leaves the driver as it is. A driver that refuses
//   the mode on fails the open: a bus driven with the wrong direction
//   corrupts the other devices' traffic. One that refuses it off has none.
//   Rs485Unreadable: the table holds settings that cannot be read, which
//   fail the open for the same reason.
//
// Threads: plain values, any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// The longest delay around sending the kernel takes (RS485_MAX_RTS_DELAY).
inline constexpr std::uint32_t kMaxRs485DelayMs = 100;

struct TRs485Settings {
    bool Enabled = false;
    bool RtsOnSend = true;       // RTS high while sending (else low)
    bool RtsAfterSend = false;   // RTS high after sending (else low)
    std::uint32_t DelayBeforeMs = 0;
    std::uint32_t DelayAfterMs = 0;
    bool RxDuringTx = false;     // the receiver stays on while sending

    friend bool operator==(const TRs485Settings&, const TRs485Settings&) = default;
};

struct TPortOptions {
    bool LowLatency = false;
    std::optional<TRs485Settings> Rs485;
    bool Rs485Unreadable = false;

    friend bool operator==(const TPortOptions&, const TPortOptions&) = default;
};

// The options of a port name, asked at every open.
using TPortOptionsLookup = std::function<TPortOptions(std::string_view portName)>;
