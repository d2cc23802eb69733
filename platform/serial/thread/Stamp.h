#pragma once
// The time an event was seen: the wall clock (CLOCK_REALTIME) in
// microseconds since 1970-01-01 UTC, and CLOCK_MONOTONIC in nanoseconds
// beside it, so that the order and the gaps between events survive a step
// of the wall clock. Both channels take their stamps from the same clocks.
//
// Threads: plain values; StampNow may be called on any thread.
#include <cstddef>
#include <cstdint>

struct TStamp {
    std::int64_t RealtimeUs = 0;
    std::int64_t MonotonicNs = 0;

    friend bool operator==(const TStamp&, const TStamp&) = default;
};

TStamp StampNow();

// One read of a device within a run of bytes taken from it: how many of the
// bytes it gave, and when it returned.
struct TReadPart {
    std::size_t Bytes = 0;
    TStamp Stamp;

    friend bool operator==(const TReadPart&, const TReadPart&) = default;
};
