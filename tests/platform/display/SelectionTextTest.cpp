// Clipboard text of a range of a line store: UTF-8 of the code page 1252
// characters, lines joined by '\n', the range clamped and in either order.
#include "platform/display/SelectionText.h"

#include "platform/display/Cp1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small line stores, asks for ranges of them as UTF-8 and compares the text with literals
// or with the store's own selected text. Stores are filled line by line, and a position is a line
// and a column counted in code page 1252 bytes, not in UTF-8 bytes. One test puts a line source in
// front of the store's own lines to check where line ends are left out.
void Fill(LineStore& store, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        store.Add(line);
}

std::string Utf8(const LineStore& store, TextPos from, TextPos to)
{
    return SelectionUtf8(store, from, to).toStdString();
}

struct RangeCase {
    const char* name;
    TextPos from;
    TextPos to;
    std::string text;
};

TEST(SelectionUtf8Test, RangesAreClampedOrderedAndJoinedByNewline)
{
    LineStore store;
    Fill(store, {"first", "", "third"});
    // The line is clamped first and the column then to that line's length: {99, 99} becomes {2,
    // 5}, the end of "third", while {99, 0} becomes {2, 0} and takes nothing of it.
    const RangeCase cases[] = {
        {"within a line", {0, 1}, {0, 4}, "irs"},
        {"backwards", {0, 4}, {0, 1}, "irs"},
        {"across an empty line", {0, 3}, {2, 2}, "st\n\nth"},
        {"line end only", {0, 5}, {1, 0}, "\n"},
        {"empty range", {1, 0}, {1, 0}, ""},
        {"columns beyond the line", {0, 99}, {2, 99}, "\n\nthird"},
        {"lines beyond the text", {-5, 0}, {99, 99}, "first\n\nthird"},
        {"beyond the text clamps to the last line's start", {0, 0}, {99, 0}, "first\n\n"},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(Utf8(store, c.from, c.to), c.text) << c.name;
    EXPECT_EQ(Utf8(LineStore(), {0, 0}, {5, 5}), "") << "empty store";
}

TEST(SelectionUtf8Test, CodePage1252TakesOneToThreeBytes)
{
    LineStore store;
    // The UTF-8 lengths are 1, 2, 3, 2, 3 and 2 bytes; byte 0x81 has no character in the code page
    // and becomes U+FFFD.
    store.Add(std::string("A\xE9\x80\x9F\x81\x83", 6));
    EXPECT_EQ(Utf8(store, {0, 0}, {0, 6}), "A\u00E9\u20AC\u0178\uFFFD\u0192");
    EXPECT_EQ(Utf8(store, {0, 1}, {0, 3}), "\u00E9\u20AC");
}

TEST(SelectionUtf8Test, MatchesTheDecodedSelectedTextForEveryRange)
{
    LineStore store;
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // The lines hold 90, 0, 90 and 76 characters, so {3, 76} is the end of the text.
    Fill(store, {all.substr(0, 90), "", all.substr(90, 90), all.substr(180)});
    const TextPos ends[] = {{0, 0}, {0, 45}, {0, 90}, {1, 0}, {2, 7}, {2, 90}, {3, 0}, {3, 76}};
    for (TextPos anchor : ends) {
        for (TextPos caret : ends) {
            // The anchor stays while the caret moves, so the selection spans the same two ends, in
            // both orders over the loops.
            store.SetCaret(anchor);
            store.MoveCaretKeepAnchor(caret);
            EXPECT_EQ(SelectionUtf8(store, anchor, caret), DecodeCp1252(store.SelectedText()).toUtf8())
                << anchor.line << ',' << anchor.column << " to " << caret.line << ',' << caret.column;
        }
    }
}

// A source whose lines 0 and 2 go on in the next line.
class ContinuingSource final : public LineSource {
public:
    int LineCount() const override { return 4; }
    int LineLength(int i) const override { return static_cast<int>(kLines[i].size()); }
    int CopyLine(int i, char* to) const override
    {
        kLines[i].copy(to, kLines[i].size());
        return LineLength(i);
    }
    bool LineContinues(int i) const override { return i == 0 || i == 2; }

private:
    inline static const std::string kLines[] = {"jumps b", "ack", "over", "the"};
};

TEST(SelectionUtf8Test, LinesThatContinueJoinWithoutALineEnd)
{
    ContinuingSource source;
    LineStore store;
    store.SetSource(&source);
    store.Add("own");
    EXPECT_EQ(Utf8(store, {0, 0}, {4, 3}), "jumps back\noverthe\nown");
    EXPECT_EQ(Utf8(store, {0, 6}, {1, 1}), "ba");
    EXPECT_EQ(Utf8(store, {1, 3}, {2, 0}), "\n");
    EXPECT_FALSE(store.LineContinues(4)) << "the store's own lines never continue";
    store.SelectAll();
    EXPECT_EQ(store.SelectedText(), "jumps back\noverthe\nown");
    store.SetSource(nullptr);
}

} // namespace
