#pragma once
// How a record file turns events into bytes: the bytes that open the file,
// and the encoding of each event (possibly nothing). The encoded bytes of
// one Encode call form one whole block: a file cut short after a failed
// write is cut back to the end of a whole block, so what stays is valid.
//
// Threads: used by one writer thread at a time.
#include "platform/record/RecordEvent.h"

#include <cstdint>
#include <vector>

class TRecordFormat {
public:
    virtual ~TRecordFormat() = default;

    // Appended once at the start of a new or replaced file (not when
    // appending to one that has bytes).
    virtual void Header(std::vector<std::uint8_t>& out) { (void)out; }
    virtual void Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out) = 0;
};
