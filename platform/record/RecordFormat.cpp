#include "platform/record/RecordFormat.h"

#include <algorithm>

void ForEachRead(const TRecordEvent& event,
                 const std::function<void(const TStamp&, const std::uint8_t*, std::size_t)>& part)
{
    if (event.Reads.empty()) {
        part(event.Stamp, event.Bytes.data(), event.Bytes.size());
        return;
    }
    std::size_t at = 0;
    for (const TReadPart& read : event.Reads) {
        // Parts that claim more than the bytes hold are cut to them.
        const std::size_t count = std::min(read.Bytes, event.Bytes.size() - at);
        part(read.Stamp, event.Bytes.data() + at, count);
        at += count;
    }
}
