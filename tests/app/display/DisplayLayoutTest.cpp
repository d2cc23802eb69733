// The lines of a display as its layout makes them from the bytes: copies
// true to the bytes (lines the width broke join without a line end).
#include "app/display/ChannelData.h"

#include "platform/display/LineStore.h"
#include "platform/display/SelectionText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string k60(60, 'x');

// One channel whose receive display is under test, fed in one block.
struct Channel {
    explicit Channel(std::uint8_t mode) { data.SetMode(mode); }
    void Receive(const std::string& bytes)
    {
        data.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::string Copy(TextPos from, TextPos to) const { return SelectionUtf8(rx, from, to).toStdString(); }
    std::string CopyAll() const { return Copy({}, rx.End()); }

    LineStore rx;
    LineStore tx;
    ChannelData data{rx, tx};
};

struct CopyCase {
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
    [](const auto& info) { return std::string(info.param.name); });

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
        channel.Receive(std::string(45, 'q'));
        for (int i = 0; i < channel.rx.Count(); ++i)
            EXPECT_FALSE(channel.rx.LineContinues(i)) << "mode " << int(mode) << " line " << i;
    }
}

} // namespace
