// The lines of a display as its layout makes them from the bytes: copies
// true to the bytes (lines the width broke join without a line end), and the
// shown text under each character set and ANSI escape choice, whatever
// pieces the bytes arrive in.
#include "app/display/ChannelData.h"

#include "app/display/TextDecoder.h"
#include "platform/display/LineStore.h"
#include "platform/display/SelectionText.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

// Sixty characters fill one line in mode 0 exactly, so the next character drawn after k60 starts a
// new line. The cases below rely on this to tell a break made by the width from one made by a line
// end.
const std::string k60(60, 'x');

// One channel whose receive display is under test, fed in one block.
struct Channel {
    // Only the mode is set here. A test that needs particular text options calls data.SetOptions
    // before it feeds bytes, otherwise the default options of ChannelData apply.
    explicit Channel(std::uint8_t mode) { data.SetMode(mode); }
    void Receive(const std::string& bytes)
    {
        // The length is passed along with the pointer, so bytes of value zero inside the string
        // are received like the others.
        data.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // SelectionUtf8 builds the text from the store alone, so a copy needs no access to the
    // received bytes. The range runs from the first position up to, but not including, the second.
    std::string Copy(TextPos from, TextPos to) const { return SelectionUtf8(rx, from, to).toStdString(); }
    std::string CopyAll() const { return Copy({}, rx.End()); }

    // The two stores must stay declared before data: members are built in declaration order and
    // destroyed in reverse, so the stores exist for as long as the ChannelData that was given
    // them.
    LineStore rx;
    LineStore tx;
    ChannelData data{rx, tx};
};

struct CopyCase {
    // Used as the last part of the test name, so it must be unique within the suite and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::uint8_t mode;
    std::string received;
    std::string copied; // of the whole display
};

class CopyOfWholeDisplay : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyOfWholeDisplay, JoinsOnlyWhatTheWidthBroke)
{
    Channel channel(GetParam().mode);
    channel.Receive(GetParam().received);
    EXPECT_EQ(channel.CopyAll(), GetParam().copied);
    // The store's own text of a selection follows the same rule.
    channel.rx.SelectAll();
    EXPECT_EQ(channel.rx.SelectedText(), GetParam().copied);
}

// In mode 0 a CR or LF first sets a pending flag and the next one ends the line, so \r\n ends one
// line and so does \n\n. A single \n between A and B therefore leaves AB together. In the wrapped
// case, 7 characters and 53 dots fill the 60 columns, "ack" falls on the next line, and the copy
// still joins them. Modes 1 and 2 give each byte three columns, so 20 bytes fill a line; their
// copies keep the trailing spaces and put a line end between the lines.
INSTANTIATE_TEST_SUITE_P(
    Modes, CopyOfWholeDisplay,
    ::testing::Values(CopyCase{"AsciiShortLines", 0, "AB\r\nC", "AB\nC"},
                      CopyCase{"AsciiWrappedLine", 0, "jumps b" + std::string(53, '.') + "ack\r\nnext",
                               "jumps b" + std::string(53, '.') + "ack\nnext"},
                      CopyCase{"AsciiWrappedTwice", 0, k60 + k60 + "y", k60 + k60 + "y"},
                      // The full line's break comes before the line end: the empty line
                      // between them holds the line end.
                      CopyCase{"AsciiFullLineThenLineEnd", 0, k60 + "\r\nZ", k60 + "\nZ"},
                      CopyCase{"AsciiFullLineThenTwoLineEnds", 0, k60 + "\n\nZ", k60 + "\nZ"},
                      CopyCase{"AsciiEmptyLines", 0, "A\r\n\r\n\r\nB", "A\n\n\nB"},
                      CopyCase{"AsciiPendingLineEndKeepsTheLine", 0, "A\nB\nC", "AB\nC"},
                      CopyCase{"HexAsItLooks", 1, std::string(21, 'A'),
                               "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 \n41 "},
                      CopyCase{"BothAsItLooks", 2, "AB", "41 42 \nA  B  "}),
    [](const auto& info) { return info.param.name; });

TEST(CopyOfPart, AWrappedLineJoinsInsideTheSelection)
{
    Channel channel(0);
    channel.Receive("0123456789" + std::string(50, 'a') + "bcdef\r\nnext line");
    ASSERT_EQ(channel.rx.Count(), 3);
    EXPECT_TRUE(channel.rx.LineContinues(0));
    EXPECT_FALSE(channel.rx.LineContinues(1));
    EXPECT_FALSE(channel.rx.LineContinues(2)) << "the last line";
    EXPECT_EQ(channel.Copy({0, 58}, {1, 2}), "aabc");
    EXPECT_EQ(channel.Copy({1, 2}, {2, 4}), "def\nnext");
    EXPECT_EQ(channel.Copy({0, 60}, {1, 0}), "") << "the break itself holds nothing";
}

TEST(CopyOfPart, ModesThatLookWrappedNeverContinue)
{
    for (const std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}}) {
        Channel channel(mode);
        // At 20 bytes a line, 45 bytes need three hex lines, and mode 2 doubles that with its
        // character lines. The lines are full to the last column, yet none may count as continued,
        // since copies of these modes keep their rows.
        channel.Receive(std::string(45, 'q'));
        for (int i = 0; i < channel.rx.Count(); ++i)
            EXPECT_FALSE(channel.rx.LineContinues(i)) << "mode " << int(mode) << " line " << i;
    }
}

// The shown text of a display: its lines' cells as UTF-8, one string each.
std::vector<std::string> ShownLines(const LineStore& lines)
{
    // Cells hold whole code points, so each line is gathered as UTF-32 and converted in one go.
    // Reading through ForEachCell instead of Line matters, because Line is the 8-bit picture and
    // cannot hold a character such as U+20AC.
    std::vector<std::string> all;
    for (int i = 0; i < lines.Count(); ++i) {
        std::u32string cells;
        lines.ForEachCell(i, [&](const TextCell& cell) { cells.push_back(cell.character); });
        all.push_back(QString::fromUcs4(cells.data(), static_cast<qsizetype>(cells.size())).toStdString());
    }
    return all;
}

// With escapes shown, the ESC byte appears as a dot and the rest of the sequence as plain text, so
// \x1B[m reads as ".[m" and takes three columns.
constexpr TextOptions kLatin1{CharacterSet::Latin1, AnsiEscapes::Show};
constexpr TextOptions kUtf8{CharacterSet::Utf8, AnsiEscapes::Show};
constexpr TextOptions kUtf8Colours{CharacterSet::Utf8, AnsiEscapes::Colours};
constexpr TextOptions kUtf8Hide{CharacterSet::Utf8, AnsiEscapes::Hide};
constexpr TextOptions kLatin1Colours{CharacterSet::Latin1, AnsiEscapes::Colours};
constexpr TextOptions kLatin1Hide{CharacterSet::Latin1, AnsiEscapes::Hide};

// The received bytes and the shown lines are both written as byte strings, but they differ in
// meaning: received is raw input in whichever character set the options name, while shown is UTF-8
// in every case.
struct ShownCase {
    std::string name;
    TextOptions options;
    std::string received;
    std::vector<std::string> shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShownCase. Without it a failing case would be printed as a dump of the object's raw bytes.
void PrintTo(const ShownCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShownText : public ::testing::TestWithParam<ShownCase> {};

// Whole, split in two at every place, and byte by byte: the same lines.
TEST_P(ShownText, IsTheSameInEveryPieces)
{
    const ShownCase& c = GetParam();
    const std::string& bytes = c.received;
    // The first entry is the whole input as a single read. The splits after it stop at cut 399,
    // which keeps the one long input, 2101 bytes, from being laid out once for each of its bytes.
    std::vector<std::vector<std::string>> pieces = {{bytes}};
    for (std::size_t cut = 1; cut < bytes.size() && cut < 400; ++cut)
        pieces.push_back({bytes.substr(0, cut), bytes.substr(cut)});
    // Reads of one byte put a boundary inside each multi-byte character and each escape at once,
    // which no split in two can do. The decoder state therefore has to survive from one
    // AppendReceived call to the next.
    std::vector<std::string> single;
    for (char b : bytes)
        single.emplace_back(1, b);
    pieces.push_back(single);
    for (const auto& reads : pieces) {
        // Each way of cutting gets its own channel, so no half-read character or open escape from
        // the previous way can carry over. The options are set before the first byte, so the
        // layout is made in them from the start.
        Channel channel(0);
        channel.data.SetOptions(c.options);
        for (const std::string& read : reads)
            channel.Receive(read);
        ASSERT_EQ(ShownLines(channel.rx), c.shown) << "in " << reads.size() << " reads, first " << reads[0].size();
        // The 8-bit picture has a column for each cell.
        for (int i = 0; i < channel.rx.Count(); ++i)
            ASSERT_EQ(static_cast<int>(channel.rx.Line(i).size()), channel.rx.Length(i));
    }
    // A redraw from the buffer, in the options, gives them too.
    Channel channel(0);
    // The bytes are first laid out under the default options and the options change only
    // afterwards. Redraw must then rebuild the lines from the stored bytes and reach the result
    // that arrival in those options gave.
    channel.Receive(bytes);
    channel.data.SetOptions(c.options);
    channel.data.Redraw();
    EXPECT_EQ(ShownLines(channel.rx), c.shown) << "redrawn";
}

// One column short of a full line, so the next character shown takes the last column and the one
// after it wraps.
const std::string k59(59, 'x');

// Bytes that form no valid UTF-8 are shown one by one. 0x80 then appears as U+20AC and 0x82 as
// U+201A, as in Windows-1252, and 0x90, which has no character there, as U+FFFD. A sequence still
// open at the end of the input shows nothing, as its next byte may complete it. Literals are split
// after a hex escape where the next character is a hex digit: \xB0 directly followed by C would be
// read as one longer escape.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownText,
    ::testing::Values(
        ShownCase{"Latin1ShowsUtf8BytesByByte",
                  kLatin1,
                  "23.5 \xC2\xB0"
                  "C",
                  {"23.5 \xC3\x82\xC2\xB0"
                   "C"}},
        ShownCase{"Latin1ShowsEscapes", kLatin1, "\x1B[1;31mE", {".[1;31mE"}},
        ShownCase{"Utf8TwoBytes",
                  kUtf8,
                  "23.5 \xC2\xB0"
                  "C",
                  {"23.5 \xC2\xB0"
                   "C"}},
        ShownCase{
            "Utf8ThreeAndFourBytes", kUtf8, "\xE2\x82\xAC\xF0\x9F\x98\x80!", {"\xE2\x82\xAC\xF0\x9F\x98\x80!"}},
        ShownCase{"Utf8InvalidContinuation",
                  kUtf8,
                  "\xC3"
                  "A",
                  {"\xC3\x83"
                   "A"}},
        ShownCase{"Utf8LoneContinuation",
                  kUtf8,
                  "a\x80\xBF"
                  "b",
                  {"a\xE2\x82\xAC\xC2\xBF"
                   "b"}},
        ShownCase{"Utf8Overlong", kUtf8, "\xC0\xAF", {"\xC3\x80\xC2\xAF"}},
        ShownCase{"Utf8Surrogate", kUtf8, "\xED\xA0\x80", {"\xC3\xAD\xC2\xA0\xE2\x82\xAC"}},
        ShownCase{
            "Utf8BeyondUnicode", kUtf8, "\xF4\x90\x80\x80", {"\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"}},
        ShownCase{"Utf8CutByALineEnd", kUtf8, "\xE2\x82\r\nA", {"\xC3\xA2\xE2\x80\x9A", "A"}},
        ShownCase{"Utf8UnfinishedAtTheEndShowsNothingYet", kUtf8, "A\xE2\x82", {"A"}},
        ShownCase{"Utf8CharacterFillsTheLine",
                  kUtf8,
                  k59
                      + "\xC3\xA9"
                        "y",
                  {k59 + "\xC3\xA9", "y"}},
        ShownCase{"Utf8CharacterAfterAFullLine", kUtf8, k59 + "z\xC3\xA9", {k59 + "z", "\xC3\xA9"}},
        ShownCase{"Utf8InvalidAtTheWidthEdge",
                  kUtf8,
                  k59
                      + "\xE2\x82"
                        "A",
                  {k59 + "\xC3\xA2", "\xE2\x80\x9A"
                                     "A"}},
        ShownCase{"Utf8EscapeShownWhenNotHidden", kUtf8, "\xC3\x1B[m", {"\xC3\x83.[m"}},
        ShownCase{"ColoursHideSgr", kUtf8Colours, "\x1B[1;31mE (123) wifi\x1B[0m", {"E (123) wifi"}},
        ShownCase{"UnknownCsi", kUtf8Colours, "\x1B[?25lA\x1B[2J\x1B[HB", {"AB"}},
        ShownCase{"OscEndedByBel", kUtf8Colours, "\x1B]0;title\x07X", {"X"}},
        ShownCase{"OscEndedBySt", kUtf8Hide, "\x1B]8;;http://x\x1B\\link\x1B]8;;\x1B\\", {"link"}},
        ShownCase{"OscHoldsUtf8", kUtf8Colours, "\x1B]0;\xC3\xA9\x07Z", {"Z"}},
        ShownCase{"EscBeforeNoSequenceShows",
                  kUtf8Colours,
                  "\x1B\x01"
                  "A",
                  {"..A"}},
        ShownCase{"TwoByteEscapes",
                  kLatin1Hide,
                  "\x1B(BA\x1B"
                  "7B",
                  {"AB"}},
        ShownCase{"LineEndEndsASequence", kUtf8Colours, "\x1B[31\r\nA", {"", "A"}},
        ShownCase{"HiddenBytesTakeNoColumn",
                  kUtf8Colours,
                  std::string(60, 'x') + "\x1B[0m\r\ny",
                  {std::string(60, 'x'), "", "y"}},
        ShownCase{"HiddenEscapesLatin1", kLatin1Hide, "\x1B[31mred\x1B[0m \xB0", {"red \xC2\xB0"}},
        ShownCase{"ColoursLatin1", kLatin1Colours, "\x1B[32m\xE9t\xE9", {"\xC3\xA9t\xC3\xA9"}},
        ShownCase{"HiddenRunStartsALine",
                  kUtf8Hide,
                  [] {
                      std::string bytes;
                      // This makes 2100 bytes that show nothing. The expected result is an empty
                      // line and then A, so a long enough hidden run does start a new line,
                      // although it takes no columns.
                      for (int k = 0; k < 700; ++k)
                          bytes += "\x1B[m";
                      return bytes + "A";
                  }(),
                  {"", "A"}}),
    [](const auto& info) { return info.param.name; });

// The same bytes under every set and escape choice: each row gives the
// lines shown under Latin-1 and UTF-8 with escapes shown, and with them
// hidden (colours and hide show the same text; only the styles differ).
struct ChoiceRow {
    // Joined with a suffix such as _Utf8Hide to name each generated case, so the row names must
    // differ from one another.
    const char* name;
    std::string received;
    std::vector<std::string> latin1Shown;
    std::vector<std::string> utf8Shown;
    std::vector<std::string> latin1Hidden;
    std::vector<std::string> utf8Hidden;
};

// Turns each row into six cases, one for each pairing of the two character sets with the three
// escape choices. The Colours and Hide cases of one set share the same expected lines.
std::vector<ShownCase> EveryChoice()
{
    const std::string x59(59, 'x');
    // The edge rows show why columns must be counted after decoding. Behind 59 characters, the two
    // bytes of \xC3\xA9 take two columns in Latin-1, so the second wraps, but one column in UTF-8.
    // Likewise a shown ESC takes column 60 as a dot and pushes "[31mAB" down, whereas a hidden
    // sequence leaves that column to A and only B wraps.
    const std::vector<ChoiceRow> rows = {
        {"Degrees",
         "23.5 \xC2\xB0" "C",
         {"23.5 \xC3\x82\xC2\xB0" "C"},
         {"23.5 \xC2\xB0" "C"},
         {"23.5 \xC3\x82\xC2\xB0" "C"},
         {"23.5 \xC2\xB0" "C"}},
        {"Sgr",
         "\x1B[1;31mE (1) wifi\x1B[0m",
         {".[1;31mE (1) wifi.[0m"},
         {".[1;31mE (1) wifi.[0m"},
         {"E (1) wifi"},
         {"E (1) wifi"}},
        {"UnknownCsi", "\x1B[?25lA\x1B[2J\x1B[HB", {".[?25lA.[2J.[HB"}, {".[?25lA.[2J.[HB"}, {"AB"}, {"AB"}},
        {"OscEndedByBel", "\x1B]0;t\x07X", {".]0;t.X"}, {".]0;t.X"}, {"X"}, {"X"}},
        {"OscEndedBySt",
         "\x1B]8;;u\x1B\\L\x1B]8;;\x1B\\",
         {".]8;;u.\\L.]8;;.\\"},
         {".]8;;u.\\L.]8;;.\\"},
         {"L"},
         {"L"}},
        {"OscHoldsUtf8",
         "\x1B]0;\xC3\xA9\x07Z",
         {".]0;\xC3\x83\xC2\xA9.Z"},
         {".]0;\xC3\xA9.Z"},
         {"Z"},
         {"Z"}},
        // Invalid UTF-8 shows byte by byte as Latin-1: a lead before no
        // continuation, a lone continuation, a sequence cut by a line end.
        {"InvalidUtf8",
         "a\xC3(\x80\xE2\x82\r\nb",
         {"a\xC3\x83(\xE2\x82\xAC\xC3\xA2\xE2\x80\x9A", "b"},
         {"a\xC3\x83(\xE2\x82\xAC\xC3\xA2\xE2\x80\x9A", "b"},
         {"a\xC3\x83(\xE2\x82\xAC\xC3\xA2\xE2\x80\x9A", "b"},
         {"a\xC3\x83(\xE2\x82\xAC\xC3\xA2\xE2\x80\x9A", "b"}},
        {"HighBytes",
         "\xB0\xE9\xFF",
         {"\xC2\xB0\xC3\xA9\xC3\xBF"},
         {"\xC2\xB0\xC3\xA9\xC3\xBF"},
         {"\xC2\xB0\xC3\xA9\xC3\xBF"},
         {"\xC2\xB0\xC3\xA9\xC3\xBF"}},
        // At the width edge a UTF-8 character is one column, a hidden
        // escape none.
        {"Utf8AtTheWidthEdge",
         x59 + "\xC3\xA9\xC3\xA9",
         {x59 + "\xC3\x83", "\xC2\xA9\xC3\x83\xC2\xA9"},
         {x59 + "\xC3\xA9", "\xC3\xA9"},
         {x59 + "\xC3\x83", "\xC2\xA9\xC3\x83\xC2\xA9"},
         {x59 + "\xC3\xA9", "\xC3\xA9"}},
        {"EscapeAtTheWidthEdge",
         x59 + "\x1B[31mAB",
         {x59 + ".", "[31mAB"},
         {x59 + ".", "[31mAB"},
         {x59 + "A", "B"},
         {x59 + "A", "B"}},
        {"LineEndEndsASequence", "\x1B[31\r\nA", {".[31", "A"}, {".[31", "A"}, {"", "A"}, {"", "A"}},
        {"EscBeforeNoSequence", "\x1B\x01" "A", {"..A"}, {"..A"}, {"..A"}, {"..A"}},
    };
    std::vector<ShownCase> cases;
    for (const ChoiceRow& row : rows) {
        const std::string name = row.name;
        cases.push_back({name + "_Latin1Show", kLatin1, row.received, row.latin1Shown});
        cases.push_back({name + "_Utf8Show", kUtf8, row.received, row.utf8Shown});
        cases.push_back({name + "_Latin1Colours", kLatin1Colours, row.received, row.latin1Hidden});
        cases.push_back({name + "_Utf8Colours", kUtf8Colours, row.received, row.utf8Hidden});
        cases.push_back({name + "_Latin1Hide", kLatin1Hide, row.received, row.latin1Hidden});
        cases.push_back({name + "_Utf8Hide", kUtf8Hide, row.received, row.utf8Hidden});
    }
    return cases;
}

// A second set of cases for the same test body. The prefix must differ from Table, since the
// prefix tells the two instantiations of ShownText apart.
INSTANTIATE_TEST_SUITE_P(EveryChoice, ShownText, ::testing::ValuesIn(EveryChoice()),
                         [](const auto& info) { return info.param.name; });

// The style of each shown character under colours: SGR colours of every
// kind, bold, reset, across a line start; none when escapes are hidden.
TEST(ShownStyles, FollowSgr)
{
    // Each letter follows the code it tests: 31 is colour 1, 1 adds bold, 0 resets both, 92 is
    // colour 10, and 22;39 returns to the default style. Index 196 is pure red and lands on 9, and
    // the direct colour 0;0;255 lands on 4. The colon form 38:5:3 must work like the one with
    // semicolons.
    const std::string bytes =
        "\x1B[31mR\x1B[1mB\x1B[0mN\x1B[38;5;196mX\x1B[38;2;0;0;255mY\x1B[92mG\x1B[22;39mD\x1B[38:5:3mO\r\n"
        "\x1B[35mM\r\nK";
    // Indexed by line, then by cell; 0 is the default style. K has no code of its own and still
    // expects colour 5, because the style set before M lasts across the line end.
    const std::vector<std::vector<std::uint8_t>> colours = {{ColouredStyle(1, false), ColouredStyle(1, true), 0,
                                                             ColouredStyle(9, false), ColouredStyle(4, false),
                                                             ColouredStyle(10, false), 0, ColouredStyle(3, false)},
                                                            {ColouredStyle(5, false)},
                                                            {ColouredStyle(5, false)}};
    for (const TextOptions options : {kUtf8Colours, kUtf8Hide}) {
        Channel channel(0);
        channel.data.SetOptions(options);
        channel.Receive(bytes);
        // This has to be an ASSERT: the loop below indexes colours by line number, which is only
        // valid while there are exactly three lines.
        ASSERT_EQ(ShownLines(channel.rx), (std::vector<std::string>{"RBNXYGDO", "M", "K"}));
        for (int i = 0; i < channel.rx.Count(); ++i) {
            std::vector<std::uint8_t> styles;
            channel.rx.ForEachCell(i, [&](const TextCell& cell) { styles.push_back(cell.style); });
            // With escapes hidden the text is the same but each style must be 0, so the expected
            // list takes its length from the styles just read.
            const std::vector<std::uint8_t> expected = options == kUtf8Colours
                                                           ? colours[static_cast<std::size_t>(i)]
                                                           : std::vector<std::uint8_t>(styles.size(), 0);
            EXPECT_EQ(styles, expected) << "line " << i;
        }
    }
}

TEST(ShownStyles, NearestOfTheSixteen)
{
    // Pure red is nearer to the bright entry 9, while a darker red falls to 1. Pure blue goes to 4
    // and not to its bright partner 12, so the result depends on the palette's real values and not
    // on brightness alone.
    EXPECT_EQ(NearestAnsiColour(255, 0, 0), 9);
    EXPECT_EQ(NearestAnsiColour(200, 10, 10), 1);
    EXPECT_EQ(NearestAnsiColour(0, 0, 255), 4);
    EXPECT_EQ(NearestAnsiColour(250, 250, 250), 15);
    EXPECT_EQ(NearestAnsiColour(120, 120, 120), 8);
    int r = 0, g = 0, b = 0;
    // Indexes 16 to 231 form a 6 by 6 by 6 cube: 208 - 16 = 192 = 5 * 36 + 2 * 6 + 0, so red is at
    // step 5, green at step 2 and blue at step 0, which gives 255, 135 and 0.
    Colour256(208, r, g, b); // orange
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 135, 0}));
    // Indexes from 232 up are greys that begin at 8 and rise by 10, so 244 is 8 + 12 * 10 = 128 in
    // all three parts.
    Colour256(244, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{128, 128, 128}));
}

// Copies are the text as shown: hidden escapes are not copied, UTF-8 is one
// character, and a line the width broke joins the next.
TEST(CopyOfPart, CopiesTheTextAsShown)
{
    Channel channel(0);
    channel.data.SetOptions(kUtf8Colours);
    // The second line has 58 dashes and three two-byte characters. Two of them fill columns 58 and
    // 59 and the third wraps, so the copy must join it back without a line end. Counting bytes
    // instead of characters would break the line earlier.
    channel.Receive("\x1B[0;33mW (9) temp: 23.5 \xC2\xB0"
                    "C\x1B[0m\r\n"
                    + std::string(58, '-') + "\xC3\xA9\xC3\xA9\xC3\xA9\r\n");
    EXPECT_EQ(channel.CopyAll(), "W (9) temp: 23.5 \xC2\xB0"
                                 "C\n"
                                     + std::string(58, '-') + "\xC3\xA9\xC3\xA9\xC3\xA9\n");
    // The sequence is seven bytes long, ESC included. Hiding it affects only the layout, which is
    // what lets a later redraw show it under other options.
    EXPECT_EQ(channel.data.Received().ToString().substr(0, 7), "\x1B[0;33m") << "the stored bytes stay";
}

// Hold: bytes that arrive while held are stored and laid out, but the caret,
// the selection and the view stay; release applies the drawing rule: an
// empty selection, the caret after the newest byte, a scroll request.
TEST(Hold, KeepsTheViewAndReleasesToTheRule)
{
    for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Channel channel(mode);
        channel.Receive("first line\r\nsecond");
        channel.rx.SetCaret(0, 1);
        channel.rx.MoveCaretKeepAnchor({0, 4});
        // The first bytes already requested a scroll. It has to be acknowledged here, or the check
        // that held bytes request none would see the old request.
        channel.rx.AcknowledgeChanges();
        channel.data.SetReceiveHeld(true);
        const int before = channel.rx.Count();
        // This is 138 bytes: two line ends of two bytes, 130 letters and "last". In each mode it
        // adds lines, so the count check below proves that layout goes on during the hold.
        const std::string more = "\r\n" + std::string(130, 'm') + "\r\nlast";
        channel.Receive(more);
        // Feeds one byte through the single-byte overload, which must respect the hold and count
        // towards HeldBytes just as the block form does.
        channel.data.AppendReceived('!');
        EXPECT_EQ(channel.rx.Anchor(), (TextPos{0, 1}));
        EXPECT_EQ(channel.rx.Caret(), (TextPos{0, 4}));
        EXPECT_FALSE(channel.rx.ScrollRequested());
        EXPECT_GT(channel.rx.Count(), before) << "laid out meanwhile";
        EXPECT_EQ(channel.data.HeldBytes(), more.size() + 1);
        // The 18 is the size of the bytes received before the hold: 10 for "first line", 2 for the
        // line end and 6 for "second".
        EXPECT_EQ(channel.data.Received().Size(), 18 + more.size() + 1) << "stored as always";

        channel.data.SetReceiveHeld(false);
        // A channel that was never held gets the same bytes, so the expected caret and scroll
        // distance come from the normal drawing rule instead of being written out for each mode.
        Channel reference(mode);
        reference.Receive("first line\r\nsecond" + more + "!");
        EXPECT_FALSE(channel.rx.HasSelection());
        EXPECT_EQ(channel.rx.Caret(), reference.rx.Caret());
        EXPECT_TRUE(channel.rx.ScrollRequested());
        EXPECT_EQ(channel.rx.ScrollLinesBelow(), reference.rx.ScrollLinesBelow());
        // Not held, the rule applies to every byte again.
        channel.rx.SetCaret(0, 0);
        // The caret was just moved to the start of the display, so it matches the reference again
        // only if this byte moves it.
        channel.Receive("x");
        reference.Receive("x");
        EXPECT_EQ(channel.rx.Caret(), reference.rx.Caret());
    }
}

TEST(Hold, CountsFromTheLatestHold)
{
    Channel channel(0);
    channel.data.SetReceiveHeld(true);
    channel.Receive("abc");
    channel.data.SetReceiveHeld(true);
    // If a repeated hold restarted the count, this would be 0.
    EXPECT_EQ(channel.data.HeldBytes(), 3u) << "holding again changes nothing";
    channel.data.SetReceiveHeld(false);
    channel.Receive("de");
    channel.data.SetReceiveHeld(true);
    channel.Receive("f");
    // The two bytes of "de" came between the holds and were drawn at once, so neither they nor the
    // three of the first hold count here.
    EXPECT_EQ(channel.data.HeldBytes(), 1u);
}

// The mapping between bytes and places: every character's place maps to its
// first byte and back, places grow with the bytes, and the characters cover
// exactly the shown text, in every mode and text option.
TEST(ByteMapping, PlacesAndBytesAgree)
{
    // Puts the difficult places next to each other: colour codes, a two-byte character, 70 letters
    // that wrap at 60, a character cut short by a line end, a title sequence, a four-byte
    // character and a hidden sequence in the middle of a line.
    const std::string bytes = "\x1B[1;31mE (12) \xC2\xB0"
                              "C\x1B[0m\r\n"
                              + std::string(70, 'w')
                              + "\xE2\x82\r\n\n"
                                "\x1B]0;t\x07\xF0\x9F\x98\x80z\x1B[?25l"
                              + std::string(45, 'h');
    const TextOptions all[] = {kLatin1, kUtf8, kUtf8Colours, kLatin1Hide};
    for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        for (const TextOptions& options : all) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " options " + std::to_string(int(options.characterSet))
                         + std::to_string(int(options.escapes)));
            Channel channel(mode);
            channel.data.SetOptions(options);
            channel.Receive(bytes);
            const DisplayLayout& layout = channel.data.ReceiveLayout();
            TextPos previous;
            // The loop includes the position one past the last byte, which must map to the end of
            // the display. Bytes that share a character or a hidden sequence may share a place, so
            // places may repeat but not go back.
            for (std::size_t b = 0; b <= bytes.size(); ++b) {
                const TextPos pos = layout.PositionBefore(b);
                ASSERT_LE(previous, pos) << "byte " << b;
                previous = pos;
            }
            EXPECT_EQ(layout.PositionBefore(bytes.size()), channel.rx.End());
            // In modes 1 and 2 a byte occupies three columns, and only the first of them is the
            // place that PositionBefore returns. Mode 2 also pairs each hex line with a character
            // line, so the line loop visits the hex lines only.
            const int step = mode == 0 ? 1 : 3;
            for (int line = 0; line < channel.rx.Count(); line += mode == 2 ? 2 : 1) {
                for (int column = 0; column < channel.rx.Length(line); column += step) {
                    const std::size_t b = layout.ByteAt({line, column});
                    ASSERT_LT(b, bytes.size());
                    EXPECT_EQ(layout.PositionBefore(b), (TextPos{line, column})) << "byte " << b;
                }
            }
        }
    }
    // A hidden sequence maps to the place of the character after it.
    Channel channel(0);
    channel.data.SetOptions(kUtf8Colours);
    channel.Receive("ab\x1B[31mc");
    // Byte 3 is the bracket inside the sequence, whose bytes are 2 to 6. The reverse lookup must
    // give byte 7, the c itself, and not the start of the hidden sequence before it.
    EXPECT_EQ(channel.data.ReceiveLayout().PositionBefore(3), (TextPos{0, 2}));
    EXPECT_EQ(channel.data.ReceiveLayout().ByteAt({0, 2}), 7u);
}

} // namespace
