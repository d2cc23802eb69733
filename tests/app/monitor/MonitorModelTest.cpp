// The monitor's rows from scripted events of both channels: where rows split
// (source, pause, line end, size), line and break rows, the time order of
// events that reach the window out of turn, received bytes read from the
// channel's buffer, clearing, and the texts of each stamp format.
#include "app/monitor/MonitorModel.h"
#include "app/monitor/MonitorText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kBaseUs = 1797807662000000; // 2026-12-20 23:01:02 UTC

// One scripted event. Port and device names have no place here, so a test that needs an Opened
// event with them sets those fields on what EventOf returns. The lines default to all off and
// matter only to LineChange and OutputChange steps.
struct Step {
    int channel;
    TRecordKind kind;
    double ms;         // monotonic, from the start
    std::string bytes; // data, for Received and Sent
    TLineStates lines = {};
};

TStamp At(double ms)
{
    // Both clocks advance by the same amount, the wall clock in microseconds and the monotonic one
    // in nanoseconds from a base of 9 s. At(10) gives us = 10000, so kBaseUs + 10000 and
    // 9010000000. The cast drops any fraction of a microsecond.
    const auto us = static_cast<std::int64_t>(ms * 1000);
    return {kBaseUs + us, 9000000000 + us * 1000};
}

TRecordEvent EventOf(const Step& s)
{
    TRecordEvent e;
    e.Channel = s.channel;
    e.Kind = s.kind;
    e.Stamp = At(s.ms);
    e.Bytes.assign(s.bytes.begin(), s.bytes.end());
    e.Lines = s.lines;
    return e;
}

// "1RX@10.000 AB\r\n": source, the offset of its stamp in ms, its text.
std::vector<std::string> Rows(const TMonitorModel& model)
{
    std::vector<std::string> rows;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < model.Size(); ++i) {
        const TMonitorRow& row = model.Row(i);
        // One vector serves all the rows, so the comparison relies on RowBytes replacing what the
        // previous row left in it. An event row takes its text from MonitorText::Event instead.
        model.RowBytes(row, bytes);
        char stamp[32];
        // The base of At, 9000000 in microseconds, is taken off again, so the text shows the
        // script's own milliseconds: 9010000 - 9000000 = 10000, printed as "@10.000 ".
        std::snprintf(stamp, sizeof stamp, "@%.3f ", double(row.MonotonicUs() - 9000000000 / 1000) / 1000);
        std::string text = std::to_string(row.Channel()) + (row.Sent() ? "TX" : "RX") + stamp;
        text +=
            row.Kind() == TMonitorKind::Data ? std::string(bytes.begin(), bytes.end()) : MonitorText::Event(row);
        rows.push_back(text);
    }
    return rows;
}

// Both rules are set before the first event, so they hold for the whole script. No channel buffer
// is attached, and received rows must still give back their bytes.
std::vector<std::string> RowsOf(const std::vector<Step>& steps, std::int64_t pauseUs = 50000, bool lineEnds = true)
{
    TMonitorModel model;
    model.Builder().SetPauseUs(pauseUs);
    model.Builder().SetSplitLineEnds(lineEnds);
    for (const Step& s : steps)
        model.Add(EventOf(s));
    return Rows(model);
}

constexpr auto RX = TRecordKind::Received;
constexpr auto TX = TRecordKind::Sent;

TEST(MonitorModel, RowsSplitBySourcePauseLineEndAndSize)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::int64_t pauseUs;
        bool lineEnds;
        std::vector<std::string> rows;
    };
    const std::string long500(500, 'x');
    // The pause counts from the previous read, not from the row's start: the read at 59 ms is 49
    // ms after the one at 10 and joins, though the row began 59 ms earlier. A read ending in "\r"
    // leaves its row open for a "\n" at the start of the next read, and the row keeps its first
    // stamp. "\n\r" is one line end too, but "\n\n" is two, so the second makes a row of its own.
    // The 500 bytes split as 240 + 240 + 20.
    const Case cases[] = {
        {"reads within the pause join",
         {{1, RX, 0, "AB"}, {1, RX, 10, "CD"}, {1, RX, 59, "EF"}},
         50000,
         true,
         {"1RX@0.000 ABCDEF"}},
        {"a longer pause splits",
         {{1, RX, 0, "AB"}, {1, RX, 50.001, "CD"}},
         50000,
         true,
         {"1RX@0.000 AB", "1RX@50.001 CD"}},
        {"a pause of exactly the threshold joins",
         {{1, RX, 0, "AB"}, {1, RX, 50, "CD"}},
         50000,
         true,
         {"1RX@0.000 ABCD"}},
        {"the threshold is adjustable",
         {{1, RX, 0, "A"}, {1, RX, 0.9, "B"}, {1, RX, 2, "C"}},
         1000,
         true,
         {"1RX@0.000 AB", "1RX@2.000 C"}},
        {"another source in between splits",
         {{1, RX, 0, "A"}, {2, RX, 1, "B"}, {1, RX, 2, "C"}, {1, TX, 3, "D"}, {2, TX, 4, "E"}},
         50000,
         true,
         {"1RX@0.000 A", "2RX@1.000 B", "1RX@2.000 C", "1TX@3.000 D", "2TX@4.000 E"}},
        {"line ends in ASCII, also across reads",
         {{1, RX, 0, "AB\r\nCD\r"}, {1, RX, 1, "\nEF\n"}, {1, RX, 2, "\rG"}},
         50000,
         true,
         {"1RX@0.000 AB\r\n", "1RX@0.000 CD\r\n", "1RX@1.000 EF\n\r", "1RX@2.000 G"}},
        {"a lone line end ends its row",
         {{1, RX, 0, "A\rB\n\nC"}},
         50000,
         true,
         {"1RX@0.000 A\r", "1RX@0.000 B\n", "1RX@0.000 \n", "1RX@0.000 C"}},
        {"no line-end rule in HEX",
         {{1, RX, 0, "AB\r\nCD"}, {1, RX, 1, "\r\n"}},
         50000,
         false,
         {"1RX@0.000 AB\r\nCD\r\n"}},
        {"a row holds at most 240 bytes",
         {{2, RX, 0, long500}},
         50000,
         false,
         {"2RX@0.000 " + std::string(240, 'x'), "2RX@0.000 " + std::string(240, 'x'),
          "2RX@0.000 " + std::string(20, 'x')}},
        {"sent bytes follow the same rules",
         {{2, TX, 0, "a"}, {2, TX, 5, "b\r\n"}, {2, TX, 6, "c"}},
         50000,
         true,
         {"2TX@0.000 ab\r\n", "2TX@6.000 c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RowsOf(c.steps, c.pauseUs, c.lineEnds), c.rows);
    }
}

TEST(MonitorModel, LineChangesAndBreaksAreRowsOfTheirOwn)
{
    // The first two states are CTS and DSR, the last two DTR and RTS. A row names just the lines
    // that differ from the channel's last known states, so going from {true, false} to {false,
    // true} reads "CTS off DSR on".
    const std::vector<Step> steps = {
        {1, RX, 0, "AB"},
        {1, TRecordKind::LineChange, 1, "", {true, false, false, false}},
        {1, RX, 2, "CD"},
        // The same states again change nothing.
        {1, TRecordKind::LineChange, 3, "", {true, false, false, false}},
        {1, TRecordKind::LineChange, 4, "", {false, true, false, false}},
        {2, TRecordKind::OutputChange, 5, "", {false, false, true, true}},
        {2, TRecordKind::OutputChange, 6, "", {false, false, true, false}},
        {2, TRecordKind::BreakSent, 7, ""},
        {1, TRecordKind::BreakReceived, 8, ""},
    };
    // "AB" and "CD" are 2 ms apart and would join by the pause rule; the CTS row between them
    // keeps them apart. Nine steps give eight rows, as the repeated state adds none.
    EXPECT_EQ(RowsOf(steps),
              (std::vector<std::string>{"1RX@0.000 AB", "1RX@1.000 CTS on", "1RX@2.000 CD",
                                        "1RX@4.000 CTS off DSR on", "2TX@5.000 DTR on RTS on", "2TX@6.000 RTS off",
                                        "2TX@7.000 BREAK", "1RX@8.000 BREAK"}));
}

TEST(MonitorModel, OpeningStartsTheLinesOver)
{
    TMonitorModel model;
    TRecordEvent cts = EventOf({1, TRecordKind::LineChange, 0, "", {true, false, false, false}});
    model.Add(cts);
    TRecordEvent opened = EventOf({1, TRecordKind::Opened, 1, ""});
    opened.Port = "COM3";
    opened.Device = "/dev/ttyUSB0";
    model.Add(opened);
    // The same states again, with just a later stamp. Without the opening in between this would
    // add no row; the opening makes the model forget the old states, so CTS is reported on once
    // more.
    cts.Stamp = At(2);
    model.Add(cts);
    model.Add(EventOf({1, RX, 3, "x"}));
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"1RX@0.000 CTS on", "1RX@2.000 CTS on", "1RX@3.000 x"}));
    // A row keeps the naming of its own time: row 0 came before the opening and stays "channel 1",
    // while row 2 has the port and device. The opening itself adds no row.
    EXPECT_EQ(MonitorText::Source(model, model.Row(0)), "1 RX channel 1");
    EXPECT_EQ(MonitorText::Source(model, model.Row(2)), "1 RX COM3 /dev/ttyUSB0");
}

TEST(MonitorModel, EventsOutOfTurnTakeTheirPlaceInTime)
{
    // Channel 2's read at 5 ms reaches the window after channel 1's at 8.
    const std::vector<Step> steps = {
        {1, RX, 0, "a"}, {1, RX, 8, "b"}, {2, RX, 5, "c"}, {2, RX, 6, "d"}, {1, RX, 9, "e"}, {2, RX, 10, "f"},
    };
    // Rows are placed by the stamp they began with. "b" at 8 ms had already joined the row begun
    // at 0, so "c" goes behind that row and "d" joins it. "e" then needs a new row, because
    // channel 2's row stands between it and "ab".
    EXPECT_EQ(RowsOf(steps),
              (std::vector<std::string>{"1RX@0.000 ab", "2RX@5.000 cd", "1RX@9.000 e", "2RX@10.000 f"}));
    // A row moves back past the other channel's rows that began later.
    const std::vector<Step> own = {{1, RX, 0, "a\n"}, {1, RX, 1, "b"}, {2, RX, 0.5, "c"}};
    EXPECT_EQ(RowsOf(own), (std::vector<std::string>{"1RX@0.000 a\n", "2RX@0.500 c", "1RX@1.000 b"}));
}

TEST(MonitorModel, ReceivedBytesComeFromTheChannelBufferAndClearWithIt)
{
    // The buffer is declared before the model that reads from it, so it is destroyed after it. It
    // already holds three bytes, which must not turn up in any row.
    ByteChunks buffer;
    buffer.Append(std::string_view("old"));
    TMonitorModel model;
    model.SetReceivedBuffer(1, &buffer);
    // The start value is no valid answer here, so finding 0 later shows that the callback ran.
    std::size_t changedFrom = 99;
    model.OnChanged = [&](std::size_t first) { changedFrom = first; };
    for (const Step& s : std::vector<Step>{{1, RX, 0, "AB\n"}, {1, TX, 1, "hi"}, {1, RX, 2, "CD"}}) {
        const TRecordEvent e = EventOf(s);
        // At this moment the buffer's end is where the event's bytes will land: offset 3 for
        // "AB\n", behind "old", and 6 for "CD". Appending first would shift that by the length of
        // the read.
        model.Add(e);
        // The window appends received bytes to the buffer after the monitor saw them.
        if (s.kind == RX)
            buffer.Append(e.Bytes.data(), e.Bytes.size());
    }
    EXPECT_EQ(changedFrom, 0u);
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"1RX@0.000 AB\n", "1TX@1.000 hi", "1RX@2.000 CD"}));
    // Received bytes are not kept twice: only the sent ones are here.
    EXPECT_LT(model.MemoryBytes(), 2 * ByteChunks::kBlockBytes + TMonitorRows::kBlockRows * sizeof(TMonitorRow));

    buffer.Clear();
    // The flag picks the direction: false drops the received rows, whose bytes have just left the
    // buffer, and true the sent ones. The sent row survives the buffer's clearing because its
    // bytes are kept by the model.
    model.ClearSource(1, false);
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"1TX@1.000 hi"}));
    const TRecordEvent next = EventOf({1, RX, 3, "EF"});
    model.Add(next);
    buffer.Append(next.Bytes.data(), next.Bytes.size());
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"1TX@1.000 hi", "1RX@3.000 EF"}));
    model.ClearSource(1, true);
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"1RX@3.000 EF"}));
}

TEST(MonitorModel, SingleByteReadsOfASlowLineShareRows)
{
    // 9600 baud read byte by byte: a byte every 1.04 ms.
    TMonitorModel model;
    model.Builder().SetSplitLineEnds(false);
    const std::size_t bytes = 24000;
    for (std::size_t i = 0; i < bytes; ++i)
        model.Add(EventOf({1, RX, double(i) * 1.04, std::string(1, char('0' + i % 10))}));
    // The division rounds up. With 240 bytes to a row, (24000 + 239) / 240 = 100 rows, so gaps of
    // 1.04 ms never end a row early.
    EXPECT_EQ(model.Size(), (bytes + TMonitorRowBuilder::kMaxRowBytes - 1) / TMonitorRowBuilder::kMaxRowBytes);
}

TEST(MonitorModel, StampFormats)
{
    const char* tz = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer getenv gave. Afterwards tz
    // serves just to tell whether the variable was set, so that it is restored or removed.
    const std::string oldTz = tz ? tz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    TMonitorRow row;
    row.RealtimeUs = kBaseUs + 123456;
    row.SetMonotonicUs(5123456);
    struct Case {
        TStampFormat format;
        const char* text;
    } cases[] = {
        {TStampFormat::TimeOfDayMs, "23:01:02.123"},
        {TStampFormat::TimeOfDayUs, "23:01:02.123456"},
        {TStampFormat::SinceFirst, "4.123456"},
        {TStampFormat::SincePrevious, "+0.050006"},
    };
    // The last two arguments are the monotonic stamps of the first and the previous row: 5123456 -
    // 1000000 gives 4.123456, and 5123456 - 5073450 = 50006 gives +0.050006.
    for (const Case& c : cases)
        EXPECT_EQ(MonitorText::Stamp(row, c.format, 1000000, 5073450), c.text);
    EXPECT_EQ(MonitorText::Stamp(row, TStampFormat::SincePrevious, 0, 5123456), "+0.000000");
    if (tz)
        ::setenv("TZ", oldTz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(MonitorModel, DataLaidOutAsTheDisplaysLayItOut)
{
    TMonitorModel model;
    // With line ends splitting, the "\x01" behind "\r\n" would start a second row; here all 73
    // bytes must stay in row 0.
    model.Builder().SetSplitLineEnds(false);
    std::string text(70, 'a');
    text += "\r\n\x01";
    model.Add(EventOf({1, RX, 0, text}));
    std::vector<std::uint8_t> bytes;
    model.RowBytes(model.Row(0), bytes);
    const TMonitorRow& row = model.Row(0);
    const std::vector<std::string> ascii = MonitorText::DataLines(row, bytes, 0);
    // ASCII lines hold 60 characters. The line end is left out of the text, and the control byte
    // shows as a dot.
    EXPECT_EQ(ascii, (std::vector<std::string>{std::string(60, 'a'), std::string(10, 'a') + "."}));
    EXPECT_EQ(MonitorText::LineCount(row, bytes, 0), 2);
    const std::vector<std::string> hex = MonitorText::DataLines(row, bytes, 1);
    // HEX lines hold 20 bytes: 73 = 3 * 20 + 13, so the fourth line has the last ten "a" and the
    // three control bytes. The check must stop the test, as hex[3] is read next.
    ASSERT_EQ(hex.size(), 4u);
    std::string tenA;
    for (int i = 0; i < 10; ++i)
        tenA += "61 ";
    EXPECT_EQ(hex[3], tenA + "0D 0A 01");
    EXPECT_EQ(MonitorText::LineCount(row, bytes, 1), 4);
    // Mode 2 puts a character line under each HEX line, hence 2 * 4 lines. Characters are padded
    // to three columns to stand under their bytes, and here "\r" and "\n" show as dots too.
    const std::vector<std::string> both = MonitorText::DataLines(row, bytes, 2);
    ASSERT_EQ(both.size(), 8u);
    std::string tenChars;
    for (int i = 0; i < 10; ++i)
        tenChars += "a  ";
    EXPECT_EQ(both[6], tenA + "0D 0A 01");
    EXPECT_EQ(both[7], tenChars + ".  .  .");
    EXPECT_EQ(MonitorText::LineCount(row, bytes, 2), 8);
}

} // namespace
