// Reading captures back: the program's own files (written by TPcapngFormat)
// give back every event with its channel, kind, stamps, lines and bytes;
// files of other writers (either byte order, other time resolutions) are
// read by the same rules; files cut short stop at their last whole block;
// damaged and foreign files say why, and no byte sequence makes the reader
// read outside its bytes.
#include "platform/record/PcapngReader.h"

#include "platform/record/PcapngFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both clocks move together: us = 100 adds 100 to the microseconds and 100000 to the nanoseconds.
// Tests can thus work out both expected stamps from one offset.
TRecordEvent Event(int channel, TRecordKind kind, std::int64_t us, Bytes bytes = {}, TLineStates lines = {})
{
    TRecordEvent e;
    e.Channel = channel;
    e.Kind = kind;
    e.Stamp = {1797807662000000 + us, 5000000000 + us * 1000};
    e.Bytes = std::move(bytes);
    e.Lines = lines;
    return e;
}

// The port and device are what the reader later gives back joined by a space, as in "COM1
// /dev/pts/3".
TRecordEvent Opened(int channel, const std::string& port, const std::string& device)
{
    TRecordEvent e = Event(channel, TRecordKind::Opened, 0);
    e.Port = port;
    e.Device = device;
    return e;
}

// The format is kept for the whole list, so a later packet can refer to an interface that an
// earlier open described.
Bytes OwnCapture(const std::vector<TRecordEvent>& events)
{
    TPcapngFormat format;
    Bytes out;
    format.Header(out);
    for (const TRecordEvent& e : events)
        format.Encode(e, out);
    return out;
}

// Covers each event kind on two channels. Tests rely on its shape: both opens come first, and the
// received event after them yields the first packet of the file.
std::vector<TRecordEvent> SampleEvents()
{
    TRecordEvent reads = Event(1, TRecordKind::Received, 100, {'A', 'B', 'C'});
    // Two bytes at the event's own stamp, then one byte 7 microseconds later. The lengths must add
    // up to the three bytes of the event.
    reads.Reads = {{2, reads.Stamp}, {1, {reads.Stamp.RealtimeUs + 7, reads.Stamp.MonotonicNs + 7000}}};
    return {
        Opened(1, "COM1", "/dev/pts/3"),
        Opened(2, "COM2", "null-modem:COM1"),
        reads,
        Event(2, TRecordKind::Sent, 200, {0x00, 0xFF}, {false, false, true, true}),
        Event(1, TRecordKind::LineChange, 300, {}, {true, false, false, false}),
        Event(2, TRecordKind::OutputChange, 400, {}, {false, false, false, true}),
        Event(1, TRecordKind::BreakReceived, 500),
        Event(2, TRecordKind::BreakSent, 600),
    };
}

// Reads until Next returns false, then asks the reader why it stopped; the step and the problem
// describe the end of the whole run. The events' bytes are views into the file, so a caller that
// looks at them must keep the file alive.
std::vector<TCaptureEvent> ReadAll(const Bytes& file, TPcapngStep* step = nullptr, std::string* problem = nullptr)
{
    TCaptureReader reader(file.data(), file.size());
    std::vector<TCaptureEvent> events;
    TCaptureEvent event;
    while (reader.Next(event))
        events.push_back(event);
    if (step)
        *step = reader.Step();
    if (problem)
        *problem = reader.Problem();
    return events;
}

// Blocks of a file from another writer, in either byte order.
class Writer {
public:
    explicit Writer(bool bigEndian)
        : big_(bigEndian)
    {
    }

    void U16(std::uint16_t v)
    {
        if (big_)
            out_.insert(out_.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else
            out_.insert(out_.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    }
    void U32(std::uint32_t v)
    {
        // For 0x1A2B3C4D the shifts 24, 16, 8, 0 give 1A 2B 3C 4D in big-endian order, and 0, 8,
        // 16, 24 give 4D 3C 2B 1A in little-endian order.
        for (int i = 0; i < 4; ++i)
            out_.push_back(std::uint8_t(v >> (big_ ? 24 - 8 * i : 8 * i)));
    }
    void Raw(const Bytes& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // Aligns to the start of the whole output, not of the block. Both agree because each block
    // ends on a multiple of four.
    void Pad()
    {
        while (out_.size() % 4 != 0)
            out_.push_back(0);
    }
    // The length field holds the size before padding: the name "a" is written with length 1, then
    // three zero bytes follow that the length does not count.
    void Option(std::uint16_t code, const Bytes& value)
    {
        U16(code);
        U16(std::uint16_t(value.size()));
        Raw(value);
        Pad();
    }
    // The total length stands at both ends of a block but is known only after the body has run. A
    // zero therefore holds its place and is overwritten afterwards. A section has 8 bytes of head,
    // 16 of body and 4 of trailing length, so 28 goes into both fields.
    void Block(std::uint32_t type, const std::function<void()>& body)
    {
        const std::size_t start = out_.size();
        U32(type);
        U32(0);
        body();
        const auto length = std::uint32_t(out_.size() - start + 4);
        U32(length);
        // A second writer of the same byte order turns the length into bytes, which are then
        // copied over the placeholder.
        Writer patch(big_);
        patch.U32(length);
        std::copy(patch.out_.begin(), patch.out_.end(), out_.begin() + std::ptrdiff_t(start + 4));
    }
    void Section()
    {
        // This type reads the same in both byte orders, so a reader can recognise the block before
        // it knows the order. The number after it, written in the section's order, then tells
        // which one applies.
        Block(0x0A0D0D0A, [&] {
            U32(0x1A2B3C4D);
            U16(1);
            U16(0);
            // All ones in both halves mean that the section's length is not given.
            U32(0xFFFFFFFF);
            U32(0xFFFFFFFF);
        });
    }
    // The resolution is a negative power of ten: 6 stands for microseconds, 9 for nanoseconds and
    // 0 for whole seconds. The offset is in seconds whatever the resolution, and its option is
    // left out when it is zero.
    void Interface(std::uint16_t linkType, const std::string& name, std::uint8_t resolution = 6,
                   std::int64_t offsetSeconds = 0)
    {
        Block(1, [&] {
            U16(linkType);
            U16(0);
            U32(0);
            Option(2, Bytes(name.begin(), name.end()));
            Option(9, {resolution});
            if (offsetSeconds != 0) {
                // if_tsoffset: a 64-bit number in the section's byte order.
                const auto offset = std::uint64_t(offsetSeconds);
                U16(14);
                U16(8);
                // The halves are swapped by hand, since U32 orders only the bytes inside each
                // half. Big-endian files need the high half first, little-endian ones the low
                // half.
                U32(std::uint32_t(big_ ? offset >> 32 : offset));
                U32(std::uint32_t(big_ ? offset : offset >> 32));
            }
            // An option with code 0 and length 0 ends the list.
            U32(0);
        });
    }
    // Interfaces are numbered from 0 in the order they were written, so face 1 is the second
    // Interface call. The stamp counts in that interface's resolution.
    void Packet(std::uint32_t face, std::uint64_t stamp, std::uint8_t type, const Bytes& data,
                std::uint32_t flags = 0, std::uint8_t lines = 0)
    {
        Block(6, [&] {
            U32(face);
            // The high half comes first in either byte order; only the bytes within each half
            // follow the section's order. This differs from the 64-bit offset option above.
            U32(std::uint32_t(stamp >> 32));
            U32(std::uint32_t(stamp));
            // Both the captured and the original length count the 12 bytes of serial header plus
            // the data, but not the padding.
            U32(std::uint32_t(12 + data.size()));
            U32(std::uint32_t(12 + data.size()));
            // The serial header is big-endian in every file.
            Raw({0, 0, 0, 1, 0, 0, 0, 2, type, lines, 0, 0});
            Raw(data);
            Pad();
            // The flags are a 32-bit number whose low byte holds the direction, so that byte goes
            // last in big-endian files and first in the others. Without flags the reader has just
            // the event type to go by.
            if (flags != 0)
                Option(2, big_ ? Bytes{0, 0, 0, std::uint8_t(flags)} : Bytes{std::uint8_t(flags), 0, 0, 0});
            U32(0);
        });
    }
    Bytes& Out() { return out_; }

private:
    bool big_;
    Bytes out_;
};

TEST(PcapngReader, OwnCaptureGivesBackEveryEvent)
{
    const std::vector<TRecordEvent> written = SampleEvents();
    TPcapngStep step;
    const Bytes file = OwnCapture(written); // the events' bytes point into it
    const std::vector<TCaptureEvent> read = ReadAll(file, &step, nullptr);
    EXPECT_EQ(step, TPcapngStep::End);
    ASSERT_EQ(read.size(), 9u); // the received event is two reads

    EXPECT_EQ(read[0].Kind, TRecordKind::Opened);
    EXPECT_EQ(read[0].Channel, 1);
    EXPECT_EQ(read[0].Name, "COM1 /dev/pts/3");
    EXPECT_EQ(read[1].Channel, 2);
    EXPECT_EQ(read[1].Name, "COM2 null-modem:COM1");

    struct Expected {
        int channel;
        TRecordKind kind;
        std::int64_t us;
        Bytes bytes;
        TLineStates lines;
    };
    const Expected expected[] = {
        {1, TRecordKind::Received, 100, {'A', 'B'}, {}},
        {1, TRecordKind::Received, 107, {'C'}, {}},
        {2, TRecordKind::Sent, 200, {0x00, 0xFF}, {false, false, true, true}},
        {1, TRecordKind::LineChange, 300, {}, {true, false, false, false}},
        {2, TRecordKind::OutputChange, 400, {}, {false, false, false, true}},
        {1, TRecordKind::BreakReceived, 500, {}, {}},
        {2, TRecordKind::BreakSent, 600, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // The two opens were checked above, so the table starts at the third event read.
        const TCaptureEvent& e = read[i + 2];
        EXPECT_EQ(e.Channel, expected[i].channel);
        EXPECT_EQ(e.Kind, expected[i].kind);
        EXPECT_EQ(e.Stamp.RealtimeUs, 1797807662000000 + expected[i].us);
        EXPECT_EQ(e.Stamp.MonotonicNs, 5000000000 + expected[i].us * 1000);
        // The bytes read are a view, copied here so that they can be compared with a vector.
        EXPECT_EQ(Bytes(e.Bytes.begin(), e.Bytes.end()), expected[i].bytes);
        EXPECT_EQ(e.Lines, expected[i].lines);
    }
}

// Opening channel 1 again under another port must change its name but not its number: the last
// byte, sent after the second open of channel 1, still has to come back as channel 1.
TEST(PcapngReader, ReconnectedChannelKeepsItsChannel)
{
    const Bytes file = OwnCapture({Opened(1, "COM1", "/dev/pts/3"), Opened(2, "COM2", "/dev/pts/4"),
                                   Opened(1, "COM5", "/dev/pts/9"), Event(1, TRecordKind::Received, 1, {'x'})});
    const std::vector<TCaptureEvent> read = ReadAll(file);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[2].Channel, 1);
    EXPECT_EQ(read[2].Name, "COM5 /dev/pts/9");
    EXPECT_EQ(read[3].Channel, 1);
}

TEST(PcapngReader, OtherWritersInEitherByteOrder)
{
    // The same calls produce both files, so all that is expected below must hold whatever the byte
    // order.
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Writer w(big);
        w.Section();
        w.Interface(250, "ttyA");
        // A different resolution for each interface shows that stamps are scaled per interface:
        // 2000000000 here is 2000000 microseconds, while 1000000 on the first interface stays as
        // it is.
        w.Interface(250, "ttyB", 9); // nanoseconds
        w.Packet(0, 1000000, 0x04, {'h', 'i'});
        w.Packet(1, 2000000000, 0x01, {'o'});              // data tx start: sent
        w.Packet(1, 3000000000, 0x00, {}, 2, 0x08 | 0x10); // outbound status: RTS, DTR
        w.Packet(0, 4000000, 0x02, {'z'}, 2);              // the flag says outbound
        TPcapngStep step;
        const std::vector<TCaptureEvent> read = ReadAll(w.Out(), &step);
        EXPECT_EQ(step, TPcapngStep::End);
        // Each interface gives an Opened event of its own, so two interfaces and four packets make
        // six.
        ASSERT_EQ(read.size(), 6u);
        EXPECT_EQ(read[0].Name, "ttyA");
        // Files of other writers carry no channel number that is used here; the second interface
        // becomes channel 2.
        EXPECT_EQ(read[1].Channel, 2);
        EXPECT_EQ(read[2].Kind, TRecordKind::Received);
        EXPECT_EQ(read[2].Stamp.RealtimeUs, 1000000);
        // Another writer's header clock is not ours: the wall clock stands in.
        EXPECT_EQ(read[2].Stamp.MonotonicNs, 1000000000);
        EXPECT_EQ(read[3].Kind, TRecordKind::Sent);
        EXPECT_EQ(read[3].Channel, 2);
        EXPECT_EQ(read[3].Stamp.RealtimeUs, 2000000);
        EXPECT_EQ(read[4].Kind, TRecordKind::OutputChange);
        EXPECT_TRUE(read[4].Lines.Rts);
        EXPECT_TRUE(read[4].Lines.Dtr);
        EXPECT_FALSE(read[4].Lines.Cts);
        EXPECT_EQ(read[5].Kind, TRecordKind::Sent);
    }
}

TEST(PcapngReader, ForeignFilesSayWhy)
{
    Writer otherLink(false);
    otherLink.Section();
    otherLink.Interface(1, "eth0");
    Writer three(false);
    three.Section();
    for (const char* name : {"a", "b", "c"})
        three.Interface(250, name);
    // The magic number of the older pcap format in little-endian order, followed by the start of
    // its header. It must be told apart from a damaged pcapng file.
    const Bytes classicPcap = {0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    // Foreign means that the bytes cannot be a capture this reader takes. Two bytes of a section's
    // type followed by a wrong third one are foreign, whereas a true beginning of the type counts
    // as cut short, as CutShortKeepsEveryWholeBlock shows.
    struct Case {
        const char* what;
        Bytes file;
        const char* problem;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"text", Bytes(40, 'x'), "not a pcapng capture"},
        {"short text", Bytes(11, 'x'), "not a pcapng capture"},
        {"short, a section's type begun", {0x0A, 0x0D, 'x'}, "not a pcapng capture"},
        {"classic pcap", classicPcap, "not a pcapng capture"},
        {"ethernet", otherLink.Out(), "its link type is 1, not 250 (serial lines)"},
        {"three interfaces", three.Out(), "it has more than two interfaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPcapngStep step;
        std::string problem;
        ReadAll(c.file, &step, &problem);
        EXPECT_EQ(step, TPcapngStep::Foreign);
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(PcapngReader, DamagedBlocksSayWhy)
{
    const Bytes good = OwnCapture(SampleEvents());
    // The first packet block: after the section and two interfaces.
    TPcapngReader probe(good.data(), good.size());
    // Relies on the sample holding a packet. The probe stops just behind it, so its offset is the
    // end of that block.
    while (probe.Next() != TPcapngStep::Packet) {}
    const std::size_t packetEnd = probe.Offset();
    // The trailing length gives the way back to the block's start. Its two low bytes are read in
    // little-endian order, which is enough for a block shorter than 65536 bytes.
    const std::size_t packetLength = good[packetEnd - 4] | (good[packetEnd - 3] << 8);
    const std::size_t packet = packetEnd - packetLength;

    // Offsets from the block's start: 4 is the length, 8 the interface, 20 the captured length.
    // Adding 1 breaks the multiple of four, 8 is below the smallest block of 12 bytes, 0xF0 claims
    // 240 bytes of data where there are 14, and 4 leaves no room for the 12 bytes of serial
    // header.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* problem;
    } cases[] = {
        {"odd length", [&](Bytes& f) { f[packet + 4] += 1; }, "impossible length"},
        {"tiny length", [&](Bytes& f) { f[packet + 4] = 8, f[packet + 5] = 0; }, "impossible length"},
        {"lengths differ", [&](Bytes& f) { f[packetEnd - 4] += 4; }, "two lengths differ"},
        {"unknown interface", [&](Bytes& f) { f[packet + 8] = 7; }, "interface 7, which is not described"},
        {"data past block", [&](Bytes& f) { f[packet + 20] = 0xF0; }, "data runs past its block"},
        {"short serial header", [&](Bytes& f) { f[packet + 20] = 4; }, "too short for its serial header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a copy of its own, so that just one fault is present at a time.
        Bytes file = good;
        c.damage(file);
        TPcapngStep step;
        std::string problem;
        const std::vector<TCaptureEvent> read = ReadAll(file, &step, &problem);
        EXPECT_EQ(step, TPcapngStep::Damaged);
        // Only part of the message is compared, as the text may say more than the reason.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        // What came before the damaged block is there.
        EXPECT_EQ(read.size(), 2u);
    }
}

TEST(PcapngReader, CutShortKeepsEveryWholeBlock)
{
    const Bytes good = OwnCapture(SampleEvents());
    // Block ends, from the reader itself.
    std::vector<std::size_t> ends;
    TPcapngReader blocks(good.data(), good.size());
    // Collects the end of each block, whatever its type, since a cut after a section or an
    // interface is a clean end too. The last entry is the file's full size, which the loop below
    // never cuts at.
    while (blocks.Next() != TPcapngStep::End)
        ends.push_back(blocks.Offset());
    const std::size_t all = ReadAll(good).size();
    // Tries each length short of the full file. A cut on a block's end leaves nothing to complain
    // about, any other cut leaves a partial block, and an empty file is no capture at all.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes file(good.begin(), good.begin() + std::ptrdiff_t(cut));
        TPcapngStep step;
        const std::vector<TCaptureEvent> read = ReadAll(file, &step);
        const bool atBlockEnd = std::find(ends.begin(), ends.end(), cut) != ends.end();
        // Even inside the first block's header the file is a capture cut short.
        if (cut == 0)
            EXPECT_EQ(step, TPcapngStep::Foreign);
        else
            EXPECT_EQ(step, atBlockEnd ? TPcapngStep::End : TPcapngStep::Truncated);
        EXPECT_LE(read.size(), all);
    }
    // Cut in the last block: all events but the last one.
    const Bytes lastCut(good.begin(), good.end() - 3);
    TPcapngStep step;
    std::string problem;
    // Three bytes less break the trailing length of the last block. Its data is complete, yet the
    // event is not given out, so eight of the nine remain.
    EXPECT_EQ(ReadAll(lastCut, &step, &problem).size(), all - 1);
    EXPECT_EQ(step, TPcapngStep::Truncated);
    EXPECT_EQ(problem, "the last block is cut short");
}

TEST(PcapngReader, StampsFarOutSaturate)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // The monotonic value follows from the wall clock here, times 1000, so it leaves its range
    // first. The largest microsecond count that still fits is 9223372036854775, giving
    // 9223372036854775000; one more would exceed the maximum and saturates. Far in the past the
    // microseconds stop at -kMax, one above kMin, while the nanoseconds stop at kMin.
    struct Case {
        const char* what;
        std::uint8_t resolution;
        std::int64_t offsetSeconds;
        std::uint64_t stamp;
        std::int64_t realtimeUs;
        std::int64_t monotonicNs;
    } cases[] = {
        {"seconds past the range", 0, 0, ~std::uint64_t{0}, kMax, kMax},
        {"microseconds at the top", 6, 0, std::uint64_t(kMax), kMax, kMax},
        {"offset far back", 6, -(std::int64_t{1} << 62), 1, -kMax, kMin},
        {"last microsecond in nanoseconds", 6, 0, std::uint64_t(kMax / 1000), kMax / 1000, kMax / 1000 * 1000},
        {"first microsecond past nanoseconds", 6, 0, std::uint64_t(kMax / 1000 + 1), kMax / 1000 + 1, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w(false);
        w.Section();
        w.Interface(250, "ttyA", c.resolution, c.offsetSeconds);
        w.Packet(0, c.stamp, 0x04, {'x'});
        TPcapngStep step;
        const std::vector<TCaptureEvent> read = ReadAll(w.Out(), &step);
        EXPECT_EQ(step, TPcapngStep::End);
        // One event for the interface and one for the packet, which is why the stamp is looked up
        // at index 1.
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1].Stamp.RealtimeUs, c.realtimeUs);
        EXPECT_EQ(read[1].Stamp.MonotonicNs, c.monotonicNs);
    }
}

TEST(PcapngReader, RandomDamageNeverReadsOutside)
{
    // Under the sanitizers a read outside the bytes fails this test.
    const Bytes good = OwnCapture(SampleEvents());
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(21);
    for (int round = 0; round < 3000; ++round) {
        Bytes file = good;
        // One to four bytes are overwritten. A position may be hit twice or get its old value
        // again, so some rounds change less than that.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            file[random() % file.size()] = std::uint8_t(random());
        // The new size runs from 0 up to the full size, both included; empty and uncut files are
        // tried as well.
        file.resize(random() % (file.size() + 1));
        TCaptureReader reader(file.data(), file.size());
        TCaptureEvent event;
        std::size_t events = 0;
        while (reader.Next(event)) {
            ASSERT_LE(event.Bytes.size(), file.size());
            ++events;
        }
        // Once Next has returned false the step must name a reason for stopping; Packet would mean
        // that an event was left behind.
        EXPECT_NE(reader.Step(), TPcapngStep::Packet);
        EXPECT_LE(reader.Offset(), file.size());
        // Every block is at least 12 bytes, and one event comes per block.
        EXPECT_LE(events, file.size() / 12 + 2);
    }
}

} // namespace
