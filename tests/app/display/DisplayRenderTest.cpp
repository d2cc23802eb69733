// Drawing rules of the receive display and the transmit field: the line
// layout of each mode, the line-end pending flag and the caret rules.
#include "app/display/DisplayRender.h"

#include "platform/display/LineStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using display_render::DrawByte;
using display_render::LineEndCaret;

// Copies each line into a string of its own, so a snapshot stays unchanged while later bytes are
// drawn into the store.
std::vector<std::string> AllLines(const LineStore& store)
{
    std::vector<std::string> out;
    for (int i = 0; i < store.Count(); ++i)
        out.emplace_back(store.Line(i));
    return out;
}

// Takes int values so that zero and values above 127 can be listed directly; a string literal
// would end at the first zero byte.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

std::string Sequence(int count, int first = 0)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(static_cast<char>(first + i));
    return s;
}

// Repeats the alphabet, so the character at index 60, the first one past a full line, is i because
// 60 % 26 is 8.
std::string Printable(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

// The row for bytes 0 to 19: two digits and a space each, which makes 60 columns. All of these
// bytes are below 0x20, so the character row under it shows a dot and two spaces for each.
const std::string kHexRow0 = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 ";
const std::string kCharRow0 = ".  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  ";

struct LayoutCase {
    const char* name;
    std::uint8_t mode;
    std::string bytes;
    std::vector<std::string> lines;
    TextPos rxCaret; // caret of the receive display afterwards
    TextPos txCaret; // caret of the transmit field afterwards
    // The line-end flag expected after the last byte. It is true where a single CR or LF is still
    // waiting for the next one.
    bool pendingAfter = false;
    // The flag as it stands before the first byte, to test what a value left over from earlier
    // does on an empty display.
    bool pendingBefore = false;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// Runs each case under both caret rules. Lines and flag must come out the same, and only the caret
// may differ.
TEST_P(Layout, LinesCaretAndFlag)
{
    const LayoutCase& c = GetParam();
    for (const LineEndCaret rule : {LineEndCaret::Stays, LineEndCaret::ToEnd}) {
        LineStore store;
        bool pending = c.pendingBefore;
        // The flag is passed by reference and carries the line-end state from one byte to the
        // next, so one variable has to serve the whole run.
        for (char b : c.bytes)
            DrawByte(store, c.mode, static_cast<std::uint8_t>(b), pending, rule);
        const bool rx = rule == LineEndCaret::Stays;
        SCOPED_TRACE(rx ? "receive display" : "transmit field");
        EXPECT_EQ(AllLines(store), c.lines);
        EXPECT_EQ(store.Caret(), rx ? c.rxCaret : c.txCaret);
        EXPECT_FALSE(store.HasSelection());
        EXPECT_EQ(pending, c.pendingAfter);
        EXPECT_TRUE(store.ScrollRequested());
    }
}

const std::string k60 = Printable(60);

// For "A\r\n\r\n" each CR sets the flag and each LF ends a line, giving A and two empty lines; the
// receive caret stays at {0, 1} and the transmit caret goes to {2, 0}. Other bytes leave the flag
// alone, so "\rA\nB" still breaks after A. A flag already set is cleared by the first byte drawn
// on an empty display: in "\nA" the LF then only sets it again, and A stays on the first line.
// Modes 5 and 255 draw as mode 1 does.
INSTANTIATE_TEST_SUITE_P(
    Modes, Layout,
    ::testing::Values(
        LayoutCase{"Hex21Bytes", 1, Sequence(21), {kHexRow0, "14 "}, {1, 3}, {1, 3}},
        LayoutCase{"Hex20BytesFillOneLine", 1, Sequence(20), {kHexRow0}, {0, 60}, {0, 60}},
        LayoutCase{"HexUpperCaseDigits", 1, Bytes({0xAB, 0xCD, 0xEF, 0xFF}), {"AB CD EF FF "}, {0, 12}, {0, 12}},
        LayoutCase{"HexLineEndsAreBytes", 1, Bytes({13, 10}), {"0D 0A "}, {0, 6}, {0, 6}},
        LayoutCase{"Mode5DrawsAsHex", 5, Bytes({0x41, 13}), {"41 0D "}, {0, 6}, {0, 6}},
        LayoutCase{"Mode255DrawsAsHex", 255, Bytes({0x7F}), {"7F "}, {0, 3}, {0, 3}},
        LayoutCase{"BothRowOf414213", 2, Bytes({0x41, 0x42, 0x0D}), {"41 42 0D ", "A  B  .  "}, {0, 9}, {0, 9}},
        LayoutCase{
            "Both21BytesStartSecondRow", 2, Sequence(21), {kHexRow0, kCharRow0, "14 ", ".  "}, {2, 3}, {2, 3}},
        LayoutCase{
            "BothHighBytes", 2, Bytes({0x20, 0x7F, 0xFF}), {"20 7F FF ", "   \x7F  \xFF  "}, {0, 9}, {0, 9}},
        LayoutCase{"AsciiCrLfEndsLineOnce", 0, "AB\r\nC", {"AB", "C"}, {1, 1}, {1, 1}},
        LayoutCase{"AsciiFirstLfOnlySetsFlag", 0, "A\nB\nC", {"AB", "C"}, {1, 1}, {1, 1}},
        LayoutCase{"AsciiTwoCrLfAfterA", 0, "A\r\n\r\n", {"A", "", ""}, {0, 1}, {2, 0}},
        LayoutCase{"AsciiNextCharOnLastLine", 0, "A\r\n\r\nx", {"A", "", "x"}, {2, 1}, {2, 1}},
        LayoutCase{"Ascii60ThenCrLf", 0, k60 + "\r\nZ", {k60, "", "Z"}, {2, 1}, {2, 1}},
        LayoutCase{"Ascii60ThenCrLfCaret", 0, k60 + "\r\n", {k60, "", ""}, {0, 60}, {2, 0}},
        LayoutCase{"Ascii61", 0, Printable(61), {k60, "i"}, {1, 1}, {1, 1}},
        LayoutCase{
            "AsciiControlsAndHighBytes", 0, Bytes({9, 0, 27, 255, 127, 128}), {"...\xFF\x7F\x80"}, {0, 6}, {0, 6}},
        LayoutCase{"AsciiLfLf", 0, "\n\n", {"", ""}, {0, 0}, {1, 0}},
        LayoutCase{"AsciiFlagSurvivesOtherBytes", 0, "\rA\nB", {"A", "B"}, {1, 1}, {1, 1}},
        LayoutCase{"AsciiOddLineEndLeavesFlag", 0, "AB\r", {"AB"}, {0, 2}, {0, 2}, true},
        LayoutCase{"AsciiEmptyDisplayClearsFlag", 0, "\nA", {"A"}, {0, 1}, {0, 1}, true, true},
        LayoutCase{"AsciiEmptyDisplayClearsFlagText", 0, "A\n", {"A"}, {0, 1}, {0, 1}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A CR or LF leaves the receive display's caret where the user put it; the
// selection is emptied at the caret either way.
TEST(DisplayRender, ReceiveLineEndKeepsUserCaret)
{
    LineStore store;
    bool pending = false;
    for (char b : std::string("hello\r\nworld"))
        DrawByte(store, 0, static_cast<std::uint8_t>(b), pending, LineEndCaret::Stays);
    store.SetCaret(0, 1);
    store.MoveCaretKeepAnchor({0, 4});
    DrawByte(store, 0, '\r', pending, LineEndCaret::Stays);
    EXPECT_EQ(store.Caret(), (TextPos{0, 4}));
    EXPECT_FALSE(store.HasSelection());
    DrawByte(store, 0, '\n', pending, LineEndCaret::Stays);
    EXPECT_EQ(store.Caret(), (TextPos{0, 4}));
    // The CR only set the flag and the LF ended "world", so there is a third, empty line even
    // though the caret has not moved. The next printable byte takes the caret there.
    EXPECT_EQ(store.Count(), 3);
    DrawByte(store, 0, 'x', pending, LineEndCaret::Stays);
    EXPECT_EQ(store.Caret(), (TextPos{2, 1}));
}

TEST(DisplayRender, TransmitLineEndMovesCaretToEnd)
{
    LineStore store;
    bool pending = false;
    for (char b : std::string("ab\r\ncd"))
        DrawByte(store, 0, static_cast<std::uint8_t>(b), pending, LineEndCaret::ToEnd);
    store.SetCaret(0, 0);
    // A single CR sets the flag without ending the line, yet the caret still goes to the end of
    // "cd" at {1, 2}. The move belongs to the line-end byte and does not wait for a new line.
    DrawByte(store, 0, '\r', pending, LineEndCaret::ToEnd);
    EXPECT_EQ(store.Caret(), (TextPos{1, 2}));
}

// Every line stays within 60 characters and only the last line or row changes.
TEST(DisplayRender, LongRunsKeepEarlierLinesAndWidth)
{
    constexpr std::uint8_t kModes[] = {0, 1, 2};
    for (const std::uint8_t mode : kModes) {
        LineStore store;
        bool pending = false;
        std::vector<std::string> before;
        for (int i = 0; i < 5000; ++i) {
            // Since 37 is odd, i * 37 cut to eight bits passes through all 256 byte values in
            // every 256 steps, line ends and control bytes included.
            DrawByte(store, mode, static_cast<std::uint8_t>(i * 37), pending, LineEndCaret::Stays);
            // The last line may still grow, and in mode 2 the last two, because one byte extends
            // both the hex and the character line. Lines before those must equal the previous
            // snapshot.
            const int keep = store.Count() - (mode == 2 ? 2 : 1);
            for (int k = 0; k < keep && k < static_cast<int>(before.size()); ++k) {
                ASSERT_EQ(store.Line(k), before[static_cast<std::size_t>(k)]) << "mode " << int(mode);
            }
            before = AllLines(store);
            ASSERT_LE(store.Line(store.Count() - 1).size(), 60u);
        }
        if (mode == 2) {
            // Mode 2 adds its lines in pairs, so an odd count would mean a hex line without its
            // character line.
            EXPECT_EQ(store.Count() % 2, 0);
        }
    }
}

} // namespace
