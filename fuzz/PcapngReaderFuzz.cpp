// Fuzz target for the capture reader (pcapng with the serial layer): any
// bytes as a file. Besides crashes it traps on broken promises: every event's
// bytes lie inside the input, a channel is 1 or 2, the offset never passes
// the size and only moves on, a reader that stopped reports the same step
// again, and the file read in two parts (the first byte picks where, after
// the first byte; the tail handed over with Continue from the offset the
// first part reached) gives the same events and the same last step as the
// whole.
#include "platform/record/PcapngReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct TEvent {
    int Channel = 0;
    TRecordKind Kind = TRecordKind::Received;
    std::int64_t RealtimeUs = 0;
    std::int64_t MonotonicNs = 0;
    TLineStates Lines;
    std::vector<std::uint8_t> Bytes;
    std::string Name;

    friend bool operator==(const TEvent&, const TEvent&) = default;
};

// Reads until the reader stops; the events and the step it stopped at.
TPcapngStep ReadAll(TCaptureReader& reader, std::span<const std::uint8_t> bytes, std::vector<TEvent>& events)
{
    TCaptureEvent event;
    std::size_t offset = reader.Offset();
    while (reader.Next(event)) {
        Require(event.Channel == 1 || event.Channel == 2);
        Require(event.Bytes.empty()
                || (event.Bytes.data() >= bytes.data()
                    && event.Bytes.data() + event.Bytes.size() <= bytes.data() + bytes.size()));
        Require(reader.Offset() >= offset && reader.Offset() <= reader.Size());
        offset = reader.Offset();
        events.push_back({event.Channel, event.Kind, event.Stamp.RealtimeUs, event.Stamp.MonotonicNs, event.Lines,
                          {event.Bytes.begin(), event.Bytes.end()}, event.Name});
    }
    const TPcapngStep step = reader.Step();
    Require(!reader.Next(event) && reader.Step() == step);
    return step;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the cut, the rest is the file.
    const std::span<const std::uint8_t> input(data, size);
    if (input.empty())
        return 0;
    const std::span<const std::uint8_t> file = input.subspan(1);

    TCaptureReader whole(file.data(), file.size());
    std::vector<TEvent> wholeEvents;
    const TPcapngStep wholeStep = ReadAll(whole, file, wholeEvents);

    // The first part holds at least one byte: none at all is an empty file.
    const std::size_t cut = file.empty() ? 0 : 1 + (file.size() - 1) * input[0] / 255;
    TCaptureReader parts(file.data(), cut);
    std::vector<TEvent> partEvents;
    TPcapngStep partStep = ReadAll(parts, file.first(cut), partEvents);
    if (partStep == TPcapngStep::End || partStep == TPcapngStep::Truncated) {
        const std::size_t at = parts.Offset();
        Require(at <= cut);
        parts.Continue(file.data() + at, file.size() - at);
        partStep = ReadAll(parts, file.subspan(at), partEvents);
    }
    // A part that failed for good (damaged, foreign) failed the same in the
    // whole; one that went on ended as the whole did.
    Require(partStep == wholeStep);
    Require(partEvents == wholeEvents);
    return 0;
}
