// The find bar over a channel's receive display: a table of searches in
// each display mode (the selected places and what they show), at the edges
// of the bytes, across reads, display lines and CR LF; Previous, wrapping,
// counting; what it says for nothing found and for invalid patterns.
#include "app/find/FindBar.h"
#include "app/display/ChannelData.h"
#include "platform/display/LineStore.h"
#include "platform/display/SelectionText.h"
#include "platform/gui/Beep.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// The values go to ChannelData::SetMode() as they are, so they must agree with the numbers it uses
// for the three modes.
enum Mode : std::uint8_t { kAscii = 0, kHex = 1, kBoth = 2 };

class FindBarTest : public ::testing::Test {
protected:
    FindBarTest()
        : data(receive, transmit)
        , bar(data, QRect(0, 0, 448, 298), &parent)
    {
        beeps = 0;
        // The hook replaces the audible beep with a counter. The one it displaces is kept so that
        // the destructor can put it back.
        previousBeep = SetBeepHook([this] { ++beeps; });
    }
    // The hook captures `this`, so it must be gone before the fixture is.
    ~FindBarTest() override { SetBeepHook(previousBeep); }

    // Each string arrives as one read, which lets a case split a match, or a CR LF, between two
    // reads.
    void Receive(const std::vector<std::string>& reads)
    {
        for (const std::string& read : reads)
            data.AppendReceived(reinterpret_cast<const std::uint8_t*>(read.data()), read.size());
    }

    void Set(FindKind kind, const QString& text, bool ignoreCase = false)
    {
        // Uses the kind as a list index, so the entries of KindBox must stand in the order of
        // FindKind.
        bar.KindBox->setCurrentIndex(static_cast<int>(kind));
        bar.PatternField->setText(text);
        bar.IgnoreCase->setChecked(ignoreCase);
    }

    // Runs one search or count to its end.
    void Run(void (FindBar::*step)())
    {
        // The spy is in place before the step starts, so an end signalled at once is not missed.
        // An invalid pattern, for example, ends without a running search, and waiting for a
        // further signal would then time out after ten seconds.
        QSignalSpy ended(&bar, &FindBar::SearchEnded);
        (bar.*step)();
        if (bar.Searching()) {
            // A failure here leaves only Run(); the calling test goes on.
            ASSERT_TRUE(ended.wait(10000));
        }
    }

    std::string Selected() const
    {
        return SelectionUtf8(receive, receive.SelectionStart(), receive.SelectionEnd()).toStdString();
    }

    // The order of these members matters. `data` and `bar` are built from the ones above them, and
    // `parent` comes first so that it is destroyed last: the bar is its child, and a parent that
    // went first would delete a member.
    QWidget parent;
    LineStore receive;
    LineStore transmit;
    ChannelData data;
    FindBar bar;
    int beeps = 0;
    std::function<void()> previousBeep;
};

struct Place {
    TextPos from;
    TextPos to;
};

// One search with the selection expected in each display mode. `to` lies just behind the last
// selected character. In BOTH mode the selection is in the hex lines, so its columns are those of
// HEX mode.
struct SearchCase {
    const char* name;
    std::vector<std::string> reads;
    FindKind kind;
    const char* pattern;
    bool ignoreCase;
    Place ascii;
    Place hex;
    Place both;
};

const std::string k58(58, 'x');

// A hex byte takes two digits and a blank, so byte n of a line starts at column 3 * n and ends two
// further on: "CD" in "ABCD" is bytes 2 and 3, columns 6 to 11. CR and LF take no place in an
// ASCII line, but they do in a hex line.
const std::vector<SearchCase>& SearchCases()
{
    static const std::vector<SearchCase> cases = {
        {"AtStart", {"ABCD"}, FindKind::Text, "AB", false, {{0, 0}, {0, 2}}, {{0, 0}, {0, 5}}, {{0, 0}, {0, 5}}},
        {"AtEnd", {"ABCD"}, FindKind::Text, "CD", false, {{0, 2}, {0, 4}}, {{0, 6}, {0, 11}}, {{0, 6}, {0, 11}}},
        {"AcrossReads",
         {"xA", "B", "Cy"},
         FindKind::Text,
         "ABC",
         false,
         {{0, 1}, {0, 4}},
         {{0, 3}, {0, 11}},
         {{0, 3}, {0, 11}}},
        // 58 characters and "ABCD": the ASCII line breaks after "AB", the
        // HEX line after the 20th byte, the row after the 20th byte.
        {"AcrossDisplayLines",
         {k58 + "ABCD"},
         FindKind::Text,
         "ABCD",
         false,
         {{0, 58}, {1, 2}},
         {{2, 54}, {3, 5}},
         {{4, 54}, {6, 5}}},
        {"AcrossCrLfHex",
         {"AB\r\nCD"},
         FindKind::Hex,
         "42 0D 0A 43",
         false,
         {{0, 1}, {1, 1}},
         {{0, 3}, {0, 14}},
         {{0, 3}, {0, 14}}},
        {"AcrossCrLfRegex",
         {"AB\r", "\nCD"},
         FindKind::Regex,
         "B\\r\\nC",
         false,
         {{0, 1}, {1, 1}},
         {{0, 3}, {0, 14}},
         {{0, 3}, {0, 14}}},
        {"IgnoreCaseLatin1",
         {"x\xE9t\xC9"},
         FindKind::Text,
         "\xC9T\xE9",
         true,
         {{0, 1}, {0, 4}},
         {{0, 3}, {0, 11}},
         {{0, 3}, {0, 11}}},
        {"RegexClass",
         {"id=42;"},
         FindKind::Regex,
         "[0-9]+",
         false,
         {{0, 3}, {0, 5}},
         {{0, 9}, {0, 14}},
         {{0, 9}, {0, 14}}},
    };
    return cases;
}

std::string ModeName(Mode mode)
{
    switch (mode) {
    case kAscii:
        return "Ascii";
    case kHex:
        return "Hex";
    case kBoth:
        return "Both";
    }
    return "Other";
}

class FindInModes : public FindBarTest, public ::testing::WithParamInterface<std::tuple<std::size_t, Mode>> {};

TEST_P(FindInModes, SelectsTheMatch)
{
    const SearchCase& c = SearchCases()[std::get<0>(GetParam())];
    const Mode mode = std::get<1>(GetParam());
    // Set before anything is received, so the bytes are drawn in this mode from the start.
    data.SetMode(mode);
    Receive(c.reads);
    // The pattern field holds Latin-1 text; IgnoreCaseLatin1's is made so.
    Set(c.kind, QString::fromLatin1(c.pattern), c.ignoreCase);
    // The search begins at the caret, so it runs over all the bytes without wrapping.
    receive.SetCaret(0, 0);
    Run(&FindBar::FindNext);
    const Place& place = mode == kAscii ? c.ascii : mode == kHex ? c.hex : c.both;
    EXPECT_EQ(receive.SelectionStart(), place.from) << bar.Status->text().toStdString();
    EXPECT_EQ(receive.SelectionEnd(), place.to);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(bar.Status->text().startsWith(QStringLiteral("found at byte")));
}

// Every table row runs in all three modes. The name is built from the row and the mode, for
// example AtStart_Hex, which keeps it unique.
INSTANTIATE_TEST_SUITE_P(Cases, FindInModes,
                         ::testing::Combine(::testing::Range(std::size_t{0}, SearchCases().size()),
                                            ::testing::Values(kAscii, kHex, kBoth)),
                         [](const auto& info) {
                             return std::string(SearchCases()[std::get<0>(info.param)].name) + "_"
                                    + ModeName(std::get<1>(info.param));
                         });

TEST_F(FindBarTest, SelectionShowsTheMatchedText)
{
    Receive({"one two one"});
    Set(FindKind::Text, QStringLiteral("one"));
    // One character into the first "one", so that match already lies behind the caret and the
    // second, at column 8, is the next.
    receive.SetCaret(0, 1);
    Run(&FindBar::FindNext);
    EXPECT_EQ(Selected(), "one");
    EXPECT_EQ(receive.SelectionStart(), (TextPos{0, 8}));
    // Next goes on from the selection's end and wraps around.
    Run(&FindBar::FindNext);
    EXPECT_EQ(receive.SelectionStart(), (TextPos{0, 0}));
    EXPECT_TRUE(bar.Status->text().endsWith(QStringLiteral("(wrapped around)")));
    // Previous goes back from the selection's start, wrapping to the end.
    Run(&FindBar::FindPrevious);
    EXPECT_EQ(receive.SelectionStart(), (TextPos{0, 8}));
    Run(&FindBar::FindPrevious);
    EXPECT_EQ(receive.SelectionStart(), (TextPos{0, 0}));
    EXPECT_EQ(beeps, 0);
}

TEST_F(FindBarTest, HexNextStartsBehindTheSelectedByte)
{
    data.SetMode(kHex);
    Receive({std::string(3, '\x07')});
    Set(FindKind::Hex, QStringLiteral("07"));
    receive.SetCaret(0, 0);
    std::vector<TextPos> starts;
    for (int k = 0; k < 3; ++k) {
        Run(&FindBar::FindNext);
        starts.push_back(receive.SelectionStart());
    }
    // The three equal bytes stand at columns 0, 3 and 6. A search that began at the selected byte
    // again would return the first place three times.
    EXPECT_EQ(starts, (std::vector<TextPos>{{0, 0}, {0, 3}, {0, 6}}));
    EXPECT_EQ(Selected(), "07");
}

struct ProblemCase {
    FindKind kind;
    const char* pattern;
    const char* status;
};

TEST_F(FindBarTest, NothingFoundAndInvalidPatternsBeepAndSayWhy)
{
    Receive({"abc"});
    // A caret away from the start shows, in the checks below, that a failed search does not move
    // it.
    receive.SetCaret(0, 1);
    // Positions in the messages count from 1: in "0x41" the "x" is character 2. For "4" and "("
    // the position is one past the end, where the missing digit or parenthesis would stand.
    const std::vector<ProblemCase> cases = {
        {FindKind::Text, "zz", "not found"},
        {FindKind::Text, "", "nothing to find"},
        {FindKind::Hex, "0x41", "invalid hex: 'x' is not a hex digit at character 2"},
        {FindKind::Hex, "4", "invalid hex: a byte needs two digits at character 2"},
        {FindKind::Regex, "(", "invalid regular expression at character 2: missing closing parenthesis"},
    };
    for (const ProblemCase& c : cases) {
        const int before = beeps;
        Set(c.kind, QString::fromLatin1(c.pattern));
        Run(&FindBar::FindNext);
        EXPECT_EQ(bar.Status->text().toStdString(), c.status);
        // Compared with the count before the search, so each failure must beep exactly once.
        EXPECT_EQ(beeps, before + 1) << c.pattern;
        EXPECT_EQ(receive.Caret(), (TextPos{0, 1}));
        EXPECT_FALSE(receive.HasSelection());
    }
    // This character has no place in code page 1252, so no received byte could match it; the
    // message says so instead of "not found".
    Set(FindKind::Text, QString(QChar(0x4E2D)));
    Run(&FindBar::FindNext);
    EXPECT_EQ(bar.Status->text(), QStringLiteral("a character is not in the display's code page (1252)"));
}

TEST_F(FindBarTest, CountsAllMatches)
{
    std::string bytes;
    for (int k = 0; k < 1000; ++k)
        bytes += "ab\r\n";
    Receive({bytes});
    // The byte-level expectations: "AB" finds nothing because case counts, "0A 61" gives 999
    // because no "a" follows the last LF, and "^ab" gives 1 because ^ stands for the start of all
    // the bytes and not of each line.
    const std::vector<std::tuple<FindKind, const char*, const char*>> cases = {
        {FindKind::Text, "AB", "0 matches"},
        {FindKind::Text, "b\r", "1000 matches"},
        {FindKind::Hex, "0A 61", "999 matches"},
        {FindKind::Regex, "^ab", "1 match"},
    };
    for (const auto& [kind, pattern, status] : cases) {
        Set(kind, QString::fromLatin1(pattern));
        Run(&FindBar::Count);
        EXPECT_EQ(bar.Status->text().toStdString(), status) << pattern;
    }
    Set(FindKind::Text, QStringLiteral("AB"), true);
    Run(&FindBar::Count);
    EXPECT_EQ(bar.Status->text(), QStringLiteral("1000 matches"));
}

// A display that starts over while a search runs voids its result.
TEST_F(FindBarTest, ResultOfAClearedDisplayIsVoid)
{
    // The 8 MiB before the match give the search work to do, so that the display can be cleared
    // while it is under way.
    Receive({std::string(8 << 20, 'x') + "needle"});
    Set(FindKind::Text, QStringLiteral("needle"));
    QSignalSpy ended(&bar, &FindBar::SearchEnded);
    bar.FindNext();
    data.ClearRx();
    // The new bytes contain the pattern too, so the missing selection cannot be explained by there
    // being nothing to find.
    Receive({"needle"});
    // The end may have been signalled already, and wait() counts only signals that come after it
    // is called.
    if (ended.isEmpty()) {
        ASSERT_TRUE(ended.wait(10000));
    }
    EXPECT_EQ(bar.Status->text(), QStringLiteral("the display started over meanwhile; find again"));
    EXPECT_FALSE(receive.HasSelection());
}

TEST_F(FindBarTest, StopEndsACount)
{
    // Every one of the 67108864 bytes is a match for the pattern, so the count is long enough to
    // be stopped on the way.
    Receive({std::string(64 << 20, 'a')});
    Set(FindKind::Regex, QStringLiteral("a"));
    QSignalSpy ended(&bar, &FindBar::SearchEnded);
    bar.Count();
    // If the count were over already, StopSearches() would have nothing to stop and the test would
    // prove nothing.
    ASSERT_TRUE(bar.Searching());
    bar.StopSearches();
    // Stopping is not immediate: the search ends by the same signal as a finished one, and the
    // status text is read only after that.
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_TRUE(bar.Status->text().startsWith(QStringLiteral("count stopped: ")))
        << bar.Status->text().toStdString();
    EXPECT_FALSE(bar.Searching());
}

} // namespace
