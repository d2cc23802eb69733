#pragma once
// How a record file turns events into bytes: the bytes that open the file,
// and the encoding of each event (possibly nothing). The encoded bytes of
// one Encode call form one whole block: a file cut short after a failed
// write is cut back to the end of a whole block, so what stays is valid.
//
// Threads: used by one writer thread at a time.
#include "platform/record/RecordEvent.h"

#include <cstdint>
#include <functional>
#include <vector>

// Calls part(stamp, bytes, count) for each read of event: the parts of a
// Received event, or the event's bytes as one part.
void ForEachRead(const TRecordEvent& event,
                 const std::function<void(const TStamp&, const std::uint8_t*, std::size_t)>& part);

class TRecordFormat {
public:
    virtual ~TRecordFormat() = default;

    // Appended once at the start of a new or replaced file (not when
    // appending to one that has bytes).
    virtual void Header(std::vector<std::uint8_t>& out) { (void)out; }
    virtual void Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out) = 0;
};
