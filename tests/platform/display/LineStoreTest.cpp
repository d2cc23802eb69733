// Line store: line primitives against a plain vector of strings, block
// boundaries, caret and selection, and the change notification.
#include "platform/display/LineStore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Each view from Line is copied into a string of its own, so a result can be compared safely even
// after the store is edited again.
std::vector<std::string> AllLines(const LineStore& store)
{
    std::vector<std::string> out;
    for (int i = 0; i < store.Count(); ++i)
        out.emplace_back(store.Line(i));
    return out;
}

// The parentheses matter: with braces, overload resolution would prefer the initializer-list
// constructor and treat the length as a character.
std::string Filled(std::size_t length, char c)
{
    return std::string(length, c);
}

std::string Repeat(std::string_view part, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s.append(part);
    return s;
}

// The name becomes the test's suffix through the lambda at the instantiation, so it must be unique
// there and use only characters GoogleTest accepts in names.
struct MiddleReplaceCase {
    const char* name;
    std::string text;
};

class MiddleReplace : public ::testing::TestWithParam<MiddleReplaceCase> {};

TEST_P(MiddleReplace, ChangesOnlyThatLine)
{
    LineStore store;
    store.Add("first line");
    store.Add("middle");
    store.Add("last line");
    store.Replace(1, GetParam().text);
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"first line", GetParam().text, "last line"}));
    // The last line still grows correctly after the middle one moved.
    store.Append(2, "!");
    // The last line has grown just before this, so the replaced line now grows with a neighbour
    // whose end has moved. The comparison below would show if either had written over the other.
    store.Append(1, "+");
    EXPECT_EQ(AllLines(store),
              (std::vector<std::string>{"first line", GetParam().text + "+", "last line!"}));
}

// AllBytes passes its length of 4 because the first byte is zero, and the constructor without a
// length would stop there and give an empty text. The lengths 254 and 255 are neighbours, so a
// change of behaviour between them would show.
INSTANTIATE_TEST_SUITE_P(Texts, MiddleReplace,
                         ::testing::Values(MiddleReplaceCase{"Shorter", "mid"},
                                           MiddleReplaceCase{"Longer", "a much longer middle line"},
                                           MiddleReplaceCase{"Empty", ""},
                                           MiddleReplaceCase{"Long254", Filled(254, 'x')},
                                           MiddleReplaceCase{"Long255", Filled(255, 'y')},
                                           MiddleReplaceCase{"Long1000", Filled(1000, 'z')},
                                           MiddleReplaceCase{"AllBytes", std::string("\x00\x7F\x80\xFF", 4)}),
                         [](const auto& info) { return std::string(info.param.name); });

// One line goes from 1 byte to 400, grows to 401, then shrinks to 11 and to 0. Line "b" must come
// through all of this unchanged.
TEST(LineStore, LongLineBackToShortAndEmpty)
{
    LineStore store;
    store.Add("a");
    store.Add("b");
    store.Replace(0, Filled(400, 'q'));
    EXPECT_EQ(store.Line(0).size(), 400u);
    store.Append(0, "r");
    EXPECT_EQ(store.Line(0), Filled(400, 'q') + "r");
    store.Replace(0, "short again");
    EXPECT_EQ(store.Line(0), "short again");
    store.Replace(0, "");
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"", "b"}));
}

TEST(LineStore, ReplaceWithViewOfItsOwnText)
{
    LineStore store;
    store.Add("abcdef");
    store.Add("xyz");
    store.Replace(0, store.Line(0).substr(2));
    store.Replace(1, store.Line(0));
    store.Append(1, store.Line(1));
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"cdef", "cdefcdef"}));
}

// A line that ends where the empty last line starts grows over that place;
// the last line's next text must not land on the grown bytes.
TEST(LineStore, LineBeforeEmptyLastLineGrowsApartFromIt)
{
    LineStore store;
    store.Add("AB");
    store.Add();
    store.Append(0, "C");
    store.Append(1, "X");
    store.Append(0, "D");
    store.Append(1, "Y");
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"ABCD", "XY"}));
}

// Lines that cross text blocks and index blocks keep their own text.
TEST(LineStore, LinesAcrossBlockBoundaries)
{
    LineStore store;
    // Every line is 60 bytes long, so the first term gives about three text blocks of lines. The
    // added index block makes up for the rounding down and takes the line count past one index
    // block.
    const int lines = 3 * LineStore::kTextBlockBytes / 60 + LineStore::kIndexBlockLines;
    auto text = [](int i) {
        std::string s = std::to_string(i) + ":";
        while (s.size() < 60)
            s.push_back(static_cast<char>('a' + i % 26));
        return s;
    };
    for (int i = 0; i < lines; ++i) {
        store.Add();
        // Grow byte by byte as the drawing rules do.
        for (char c : text(i))
            store.Append(i, std::string_view(&c, 1));
    }
    ASSERT_EQ(store.Count(), lines);
    EXPECT_GE(store.TextBlockCount(), 3u);
    for (int i = 0; i < lines; ++i)
        ASSERT_EQ(store.Line(i), text(i)) << "line " << i;
}

// Random edits compared with a vector of strings; lengths up to 300 so both
// the in-block and the kept-apart lines and block changes are exercised.
TEST(LineStore, RandomEditsMatchPlainVector)
{
    // The fixed seed gives the same edits on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    LineStore store;
    std::vector<std::string> expected;
    // The modulus is maxLength + 1 so that the full length can occur as well as 0. The bytes take
    // any value, including zero, so the store cannot rely on a terminator.
    auto randomText = [&](std::size_t maxLength) {
        std::string s(random() % (maxLength + 1), '\0');
        for (char& c : s)
            c = static_cast<char>(random() % 256);
        return s;
    };
    for (int step = 0; step < 40000; ++step) {
        // Of ten values, 0 and 1 add a line, 2 and 3 replace one, 4 to 7 append to the last line,
        // and 8 and 9 append to any line. An empty store always adds, because the other branches
        // need a line to pick and would otherwise take a remainder by zero.
        const auto op = static_cast<unsigned>(random() % 10);
        if (expected.empty() || op < 2) {
            const std::string text = random() % 2 ? randomText(80) : std::string();
            // The reserve is drawn independently of the text, so it may be smaller, such as 10 for
            // a text of 80 bytes. It changes only where text is kept, so the expected vector
            // ignores it.
            const int reserve = random() % 3 == 0 ? static_cast<int>(random() % 100) : 0;
            store.Add(text, reserve);
            expected.push_back(text);
        } else if (op < 4) {
            const int i = static_cast<int>(random() % expected.size());
            const std::string text = randomText(random() % 8 == 0 ? 300 : 70);
            store.Replace(i, text);
            expected[static_cast<std::size_t>(i)] = text;
        } else {
            const bool last = op < 8;
            const int i = last ? static_cast<int>(expected.size()) - 1
                               : static_cast<int>(random() % expected.size());
            const std::string tail = randomText(6);
            store.Append(i, tail);
            expected[static_cast<std::size_t>(i)] += tail;
        }
    }
    EXPECT_EQ(AllLines(store), expected);
}

// Two lines growing side by side grow in their reserved room: the text takes
// no more blocks than its size needs.
TEST(LineStore, ReservedLinesGrowSideBySideInPlace)
{
    LineStore store;
    const int rows = 20000;
    // Each row adds two lines that take turns growing by 3 bytes. Twenty rounds make 60 bytes,
    // which fills each reserve exactly.
    for (int row = 0; row < rows; ++row) {
        store.Add({}, 60);
        store.Add({}, 60);
        for (int k = 0; k < 20; ++k) {
            store.Append(2 * row, "41 ");
            store.Append(2 * row + 1, "A  ");
        }
    }
    // Each row holds 2 * 60 = 120 bytes, 2,400,000 in all. The division below rounds up, so a
    // partly filled last block counts as one.
    const std::size_t text = static_cast<std::size_t>(rows) * 120;
    EXPECT_EQ(store.TextBlockCount(), (text + LineStore::kTextBlockBytes - 1) / LineStore::kTextBlockBytes);
    for (int i : {0, 1, 2 * rows - 2, 2 * rows - 1})
        EXPECT_EQ(store.Line(i), Repeat(i % 2 ? "A  " : "41 ", 20)) << i;
}

// A reserved line that shrinks while it is the last one keeps its room, so
// lines added after it do not overlap its later growth.
TEST(LineStore, ShrunkReservedLineKeepsItsRoom)
{
    // The reserve is 10 bytes and "ab" uses only 2 of them, yet "next" must start behind all 10.
    // The 8 bytes of "cdefghij" then fill the reserve again, and "klm" goes past it to 13 bytes,
    // which must not touch "next" either.
    LineStore store;
    store.Add({}, 10);
    store.Append(0, "0123456789");
    store.Replace(0, "ab");
    store.Add("next");
    store.Append(0, "cdefghij");
    store.Append(0, "klm");
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"abcdefghijklm", "next"}));
}

TEST(LineStore, ClearEmptiesAndFreesAndCanBeReused)
{
    LineStore store;
    for (int i = 0; i < 10000; ++i)
        store.Add(Filled(60, 'h'));
    // Moves the caret away from the origin first, so the check after Clear proves that it was
    // reset.
    store.SetCaret(5, 7);
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.TextBlockCount(), 0u);
    EXPECT_EQ(store.Caret(), (TextPos{0, 0}));
    EXPECT_FALSE(store.HasSelection());
    store.Add("again");
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"again"}));
}

struct ClampCase {
    TextPos asked;
    TextPos expected;
};

class CaretClamp : public ::testing::TestWithParam<ClampCase> {};

// SetCaret moves the anchor along with the caret, so both must land on the same clamped position.
TEST_P(CaretClamp, StaysInsideTheText)
{
    LineStore store;
    store.Add("abc");
    store.Add("");
    store.Add("hello");
    store.SetCaret(GetParam().asked);
    EXPECT_EQ(store.Caret(), GetParam().expected);
    EXPECT_EQ(store.Anchor(), GetParam().expected);
}

// Line and column are limited separately: {7, 1} moves to the last line and keeps column 1, while
// {0, 9} stops at column 3, the end of "abc". On the empty line, column 0 is the only valid one.
INSTANTIATE_TEST_SUITE_P(Positions, CaretClamp,
                         ::testing::Values(ClampCase{{0, 2}, {0, 2}}, ClampCase{{0, 9}, {0, 3}},
                                           ClampCase{{1, 4}, {1, 0}}, ClampCase{{-3, 1}, {0, 1}},
                                           ClampCase{{7, 1}, {2, 1}}, ClampCase{{2, -1}, {2, 0}}));

TEST(LineStore, EmptyStoreClampsToOrigin)
{
    LineStore store;
    store.SetCaret(3, 3);
    EXPECT_EQ(store.Caret(), (TextPos{0, 0}));
    store.SelectAll();
    EXPECT_FALSE(store.HasSelection());
    EXPECT_EQ(store.SelectedText(), "");
}

struct SelectionCase {
    TextPos anchor;
    TextPos caret;
    std::string text;
};

class Selection : public ::testing::TestWithParam<SelectionCase> {};

// The order of the two calls matters: SetCaret sets both ends, then MoveCaretKeepAnchor moves only
// the caret. Calling SetCaret last would collapse the selection.
TEST_P(Selection, SelectedTextJoinsLinesWithNewline)
{
    LineStore store;
    store.Add("first");
    store.Add("");
    store.Add("third");
    store.SetCaret(GetParam().anchor);
    store.MoveCaretKeepAnchor(GetParam().caret);
    EXPECT_EQ(store.SelectedText(), GetParam().text);
}

// The first two pairs have their ends swapped, since the text must not depend on the direction of
// the selection. From {0, 3} to {2, 2} come "st", the empty line and "th", joined by two newlines.
// From {0, 5} to {1, 0} only the line break is selected.
INSTANTIATE_TEST_SUITE_P(Ranges, Selection,
                         ::testing::Values(SelectionCase{{0, 1}, {0, 4}, "irs"},
                                           SelectionCase{{0, 4}, {0, 1}, "irs"},
                                           SelectionCase{{0, 3}, {2, 2}, "st\n\nth"},
                                           SelectionCase{{2, 2}, {0, 3}, "st\n\nth"},
                                           SelectionCase{{0, 5}, {1, 0}, "\n"},
                                           SelectionCase{{1, 0}, {1, 0}, ""}));

// SelectAll leaves the caret at the end of the text, and collapsing brings the anchor to the
// caret, so the caret does not move.
TEST(LineStore, SelectAllAndCollapse)
{
    LineStore store;
    store.Add("ab");
    store.Add("cd");
    store.SelectAll();
    EXPECT_EQ(store.SelectedText(), "ab\ncd");
    EXPECT_EQ(store.Caret(), (TextPos{1, 2}));
    store.CollapseSelection();
    EXPECT_FALSE(store.HasSelection());
    EXPECT_EQ(store.Caret(), (TextPos{1, 2}));
}

TEST(LineStore, ShorteningTheCaretLineClampsCaretAndAnchor)
{
    LineStore store;
    store.Add("abcdef");
    store.Add("xyz");
    store.SetCaret(0, 6);
    store.MoveCaretKeepAnchor({1, 3});
    store.Replace(0, "ab");
    store.Replace(1, "");
    EXPECT_EQ(store.Anchor(), (TextPos{0, 2}));
    EXPECT_EQ(store.Caret(), (TextPos{1, 0}));
    EXPECT_EQ(store.SelectedText(), "\n");
}

class CountingObserver final : public LineStoreObserver {
public:
    void LinesChanged() override { ++calls; }
    int calls = 0;
};

// The first change after an acknowledgement calls the observer, and further changes stay silent
// until AcknowledgeChanges. That call also clears the scroll request.
TEST(LineStore, NotifiesOncePerAcknowledgedBatch)
{
    LineStore store;
    CountingObserver observer;
    store.SetObserver(&observer);
    store.Add();
    store.Append(0, "a");
    store.SetCaret(0, 1);
    store.ScrollCaretIntoView();
    EXPECT_EQ(observer.calls, 1);
    EXPECT_TRUE(store.Dirty());
    EXPECT_TRUE(store.ScrollRequested());
    store.AcknowledgeChanges();
    EXPECT_FALSE(store.Dirty());
    EXPECT_FALSE(store.ScrollRequested());
    store.Append(0, "b");
    EXPECT_EQ(observer.calls, 2);
    store.AcknowledgeChanges();
    // Unchanged settings are no change.
    store.SetCaret(0, 2);
    // The text is now "ab", so the call before this one moved the caret from column 1 to 2 and
    // made the third notification. This one and the repeat after the acknowledgement change
    // nothing.
    store.SetCaret(0, 2);
    store.AcknowledgeChanges();
    store.SetCaret(0, 2);
    store.SetReadOnly(false);
    EXPECT_EQ(observer.calls, 3);
    EXPECT_FALSE(store.Dirty());
    store.SetReadOnly(true);
    EXPECT_TRUE(store.ReadOnly());
    EXPECT_EQ(observer.calls, 4);
    // The observer is declared after the store and so destroyed before it. Detaching it keeps the
    // store from holding a pointer to a dead object.
    store.SetObserver(nullptr);
}

} // namespace

namespace {

// A source of numbered lines "line <i>", as many as `count` says.
class NumberedLines final : public LineSource {
public:
    int LineCount() const override { return count; }
    int LineLength(int i) const override { return static_cast<int>(Text(i).size()); }
    // Writes exactly LineLength(i) bytes and no terminator, so the caller must provide at least
    // that much room. Both methods build on Text, which keeps length and content in agreement.
    int CopyLine(int i, char* to) const override
    {
        const std::string text = Text(i);
        text.copy(to, text.size());
        return static_cast<int>(text.size());
    }
    static std::string Text(int i) { return "line " + std::to_string(i); }
    // Tests set this directly, and the store learns of it through SourceChanged.
    int count = 0;
};

// The source's lines come first, the store's own after them; caret,
// selection and copying work across both, and views of a few source lines
// can be held at once.
TEST(LineStoreSource, SourceLinesThenOwnLines)
{
    NumberedLines source;
    source.count = 3;
    LineStore store;
    store.SetSource(&source);
    store.Add("own");
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"line 0", "line 1", "line 2", "own"}));
    const std::string_view first = store.Line(0);
    const std::string_view second = store.Line(1);
    EXPECT_EQ(first, "line 0");
    EXPECT_EQ(second, "line 1");
    store.SetCaret(1, 2);
    store.MoveCaretKeepAnchor({3, 2});
    EXPECT_EQ(store.SelectedText(), "ne 1\nline 2\now");
    // Line numbers run across both parts: with three source lines, the store's first own line is
    // number 3.
    store.Append(3, "!");
    EXPECT_EQ(store.Line(3), "own!");
    EXPECT_EQ(store.End(), (TextPos{3, 4}));

    // Fewer source lines: caret and anchor stay inside the text.
    source.count = 1;
    store.SourceChanged();
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Caret(), (TextPos{1, 2}));
    EXPECT_EQ(store.Anchor(), (TextPos{1, 2}));
    // Clear removes the store's own lines only.
    store.Clear();
    EXPECT_EQ(AllLines(store), (std::vector<std::string>{"line 0"}));
    store.SetSource(nullptr);
    EXPECT_EQ(store.Count(), 0);
}

TEST(LineStoreSource, SourceChangesNotifyTheObserver)
{
    NumberedLines source;
    LineStore store;
    CountingObserver observer;
    store.SetObserver(&observer);
    store.SetSource(&source);
    store.AcknowledgeChanges();
    source.count = 5;
    store.SourceChanged();
    EXPECT_TRUE(store.Dirty());
    // One call belongs to the batch before AcknowledgeChanges, the other to SourceChanged.
    EXPECT_EQ(observer.calls, 2);
    EXPECT_EQ(store.Line(4), "line 4");
    store.SetObserver(nullptr);
}

} // namespace
