#pragma once
// What a port is asked for at every open beyond its line settings, kept per
// COM in the user's table beside the device it stands for (serial/PortTable.h).
// - LowLatency: ask the driver to deliver what it receives at once
//   (ASYNC_LOW_LATENCY); off leaves the driver as it is. A driver that
//   refuses it is told, and the open goes on.
//
// Threads: plain values, any thread.
#include <functional>
#include <string_view>

struct TPortOptions {
    bool LowLatency = false;

    friend bool operator==(const TPortOptions&, const TPortOptions&) = default;
};

// The options of a port name, asked at every open.
using TPortOptionsLookup = std::function<TPortOptions(std::string_view portName)>;
