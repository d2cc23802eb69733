// The text and raw log formats: one line per event with local time stamps,
// and nothing but received bytes.
#include "platform/record/LogFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// 2026-12-20 23:01:02.123456 UTC
constexpr std::int64_t kBaseUs = 1797807662123456;

// Offsets count in microseconds from kBaseUs, so 76544 turns .123456 into .200000. The second
// clock stays 0, and the channel, port and device keep their defaults.
TRecordEvent Event(TRecordKind kind, std::int64_t offsetUs, std::vector<std::uint8_t> bytes = {},
                   TLineStates lines = {})
{
    TRecordEvent e;
    e.Kind = kind;
    e.Stamp = {kBaseUs + offsetUs, 0};
    e.Bytes = std::move(bytes);
    e.Lines = lines;
    return e;
}

// One format object takes the header and then all events in order, so the line states it remembers
// from one event decide what the next one prints. The result is built from iterators, not from a C
// string, and so keeps NUL bytes.
std::string Encode(TRecordFormat& format, const std::vector<TRecordEvent>& events)
{
    std::vector<std::uint8_t> out;
    format.Header(out);
    for (const TRecordEvent& e : events)
        format.Encode(e, out);
    return {out.begin(), out.end()};
}

class LogFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Copied into a string because setenv may overwrite or free what getenv returned. An unset
        // TZ becomes nullopt, which TearDown must tell from an empty one.
        oldTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        // A variable that was unset before must be removed again: an empty TZ is still a set one.
        // The tzset call then makes the C library take up the restored zone for later tests.
        if (oldTz_)
            ::setenv("TZ", oldTz_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> oldTz_;
};

TEST_F(LogFormat, TextHasOneLinePerEventWithTheStampAndBothForms)
{
    TTextLogFormat format;
    // Ten events give eight lines. The open prints nothing, and neither does the change at
    // 1000001, whose states equal those before it. Two lines changing at once share one text line,
    // and a receive without bytes still prints its "RX | ".
    const std::string text = Encode(
        format, {
                    Event(TRecordKind::Opened, 0),
                    Event(TRecordKind::Received, 0, {0x41, 0x42, 0x0D}),
                    Event(TRecordKind::Sent, 76544, {0x00, 0x7F, 0xFF, 0x20}),
                    Event(TRecordKind::LineChange, 1000000, {}, {true, false, false, false}),
                    Event(TRecordKind::LineChange, 1000001, {}, {true, false, false, false}),
                    Event(TRecordKind::LineChange, 1000002, {}, {false, true, false, false}),
                    Event(TRecordKind::OutputChange, 1000003, {}, {false, true, true, true}),
                    Event(TRecordKind::BreakReceived, 1876544),
                    Event(TRecordKind::BreakSent, 2876544),
                    Event(TRecordKind::Received, 3876544, {}),
                });
    EXPECT_EQ(text,
              "2026-12-20 23:01:02.123456 RX 41 42 0D | AB.\n"
              "2026-12-20 23:01:02.200000 TX 00 7F FF 20 | ... \n"
              "2026-12-20 23:01:03.123456 CTS on\n"
              "2026-12-20 23:01:03.123458 CTS off DSR on\n"
              "2026-12-20 23:01:03.123459 DTR on RTS on\n"
              "2026-12-20 23:01:04.000000 RX BREAK\n"
              "2026-12-20 23:01:05.000000 TX BREAK\n"
              "2026-12-20 23:01:06.000000 RX | \n");
}

// Every byte value, in reads of every length up to 300: two hex digits, and
// the character itself only for printable ASCII.
TEST_F(LogFormat, TextShowsEveryByteValueInBothForms)
{
    // Since 7 and 256 have no common factor, 256 bytes in a row take on every value once; lengths
    // from 256 up therefore cover them all. Length 0 checks the line without any hex pair.
    for (std::size_t length = 0; length <= 300; ++length) {
        std::vector<std::uint8_t> bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<std::uint8_t>((i * 7 + length) % 256);
        std::string expected = "2026-12-20 23:01:02.123456 RX";
        for (const std::uint8_t b : bytes) {
            // Exactly a space, two digits and the terminating NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            expected += hex;
        }
        expected += " | ";
        // 0x7F is a control character and becomes a dot, while the space 0x20 is printed as it is.
        for (const std::uint8_t b : bytes)
            expected += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        expected += "\n";
        TTextLogFormat format;
        EXPECT_EQ(Encode(format, {Event(TRecordKind::Received, 0, bytes)}), expected) << "length " << length;
    }
}

TEST_F(LogFormat, ChangesAreToldAgainstTheStatesTheOpenGave)
{
    // A log that starts on an open port gets its states; one whose port
    // opens later gets them all off, its states following as a change.
    struct TCase {
        const char* Name;
        TLineStates Opened;
        TRecordKind Kind;
        TLineStates Now;
        const char* Line; // after the stamp; "" for none
    };
    // The four states stand in the order CTS, DSR, DTR, RTS. In each case the open's states differ
    // from the later ones in one line at most, so the text shows which state was compared.
    const TCase cases[] = {
        {"RTS dropped",
         {false, false, true, true},
         TRecordKind::OutputChange,
         {false, false, true, false},
         " RTS off"},
        {"DTR dropped",
         {false, false, true, true},
         TRecordKind::OutputChange,
         {false, false, false, true},
         " DTR off"},
        {"DTR raised",
         {false, false, false, true},
         TRecordKind::OutputChange,
         {false, false, true, true},
         " DTR on"},
        {"CTS dropped",
         {true, true, false, false},
         TRecordKind::LineChange,
         {false, true, false, false},
         " CTS off"},
        {"DSR dropped",
         {true, true, false, false},
         TRecordKind::LineChange,
         {true, false, false, false},
         " DSR off"},
        {"nothing changed", {true, true, true, true}, TRecordKind::LineChange, {true, true, true, true}, ""},
        {"states after a fresh open", {}, TRecordKind::LineChange, {true, false, false, false}, " CTS on"},
    };
    for (const TCase& c : cases) {
        // A new format for each case, as states remembered from the case before would otherwise be
        // in play.
        TTextLogFormat format;
        const std::string text =
            Encode(format, {Event(TRecordKind::Opened, 0, {}, c.Opened), Event(c.Kind, 1, {}, c.Now)});
        // The change comes one microsecond after the open, hence .123457. An empty Line asks for
        // no output at all, not for a line with a bare stamp.
        const std::string want = *c.Line ? std::string("2026-12-20 23:01:02.123457") + c.Line + "\n" : "";
        EXPECT_EQ(text, want) << c.Name;
    }
}

TEST_F(LogFormat, ReadsPassedTogetherKeepALineEach)
{
    TTextLogFormat text;
    TRecordEvent e = Event(TRecordKind::Received, 0, {0x41, 0x42, 0x43, 0x0A, 0x44});
    // The lengths 3 and 2 split the five bytes in order. Each read brings its own stamp (.123456
    // plus 10 and 20 microseconds), and the event's own stamp is not printed.
    e.Reads = {{3, {kBaseUs + 10, 0}}, {2, {kBaseUs + 20, 0}}};
    EXPECT_EQ(Encode(text, {e}), "2026-12-20 23:01:02.123466 RX 41 42 43 | ABC\n"
                                 "2026-12-20 23:01:02.123476 RX 0A 44 | .D\n");
    TRawLogFormat raw;
    EXPECT_EQ(Encode(raw, {e}), "ABC\nD");
}

TEST_F(LogFormat, RawKeepsExactlyTheReceivedBytes)
{
    TRawLogFormat format;
    const std::string raw = Encode(format, {
                                               Event(TRecordKind::Opened, 0),
                                               Event(TRecordKind::Received, 0, {0xFF, 0x00, 0x0A}),
                                               Event(TRecordKind::Sent, 1, {0x41}),
                                               Event(TRecordKind::BreakReceived, 2),
                                               Event(TRecordKind::LineChange, 3, {}, {true, true, false, false}),
                                               Event(TRecordKind::Received, 4, {0x0D}),
                                           });
    // The length is given because the second byte is NUL; without it the string would end after
    // one byte.
    EXPECT_EQ(raw, std::string("\xFF\x00\x0A\x0D", 4));
}

TEST_F(LogFormat, TimeTextIsLocalTime)
{
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    // POSIX zone strings count westward, so "CET-1" is one hour ahead of UTC: 23:01:02 becomes
    // 00:01:02 of the next day. TearDown puts the old zone back.
    EXPECT_EQ(LogTimeText({kBaseUs, 0}), "2026-12-21 00:01:02.123456");
    EXPECT_EQ(LogTimeText({0, 0}), "1970-01-01 01:00:00.000000");
}

} // namespace
