// Channel display data: buffers, redraw on a mode change, clearing, and the
// line-end pending flags of the two displays.
#include "app/display/ChannelData.h"

#include "platform/display/LineStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines AllLines(const LineStore& store)
{
    Lines out;
    for (int i = 0; i < store.Count(); ++i)
        out.emplace_back(store.Line(i));
    return out;
}

// One channel with its two displays.
struct Channel {
    LineStore rx;
    LineStore tx;
    ChannelData data{rx, tx};

    void Receive(std::string_view bytes)
    {
        for (char b : bytes)
            data.AppendReceived(static_cast<std::uint8_t>(b));
    }
    // What the transmit key handlers do for each accepted byte.
    void Type(std::string_view bytes)
    {
        for (char b : bytes) {
            data.RenderTxByte(static_cast<std::uint8_t>(b));
            data.RecordTx(static_cast<std::uint8_t>(b));
        }
    }
};

TEST(ChannelData, AppendReceivedBuffersAndDraws)
{
    Channel c;
    c.Receive("AB\r\nC");
    EXPECT_EQ(c.data.Received().ToString(), "AB\r\nC");
    EXPECT_EQ(AllLines(c.rx), (Lines{"AB", "C"}));
    EXPECT_EQ(c.tx.Count(), 0);
    EXPECT_TRUE(c.data.Transmitted().Empty());
}

TEST(ChannelData, RenderAloneDoesNotBuffer)
{
    Channel c;
    c.data.RenderRxByte('x');
    c.data.RenderTxByte('y');
    EXPECT_TRUE(c.data.Received().Empty());
    EXPECT_TRUE(c.data.Transmitted().Empty());
    c.data.RecordTx('z');
    EXPECT_EQ(c.data.Transmitted().ToString(), "z");
    EXPECT_EQ(AllLines(c.tx), (Lines{"y"}));
}

TEST(ChannelData, ModeChangeRedrawsBothDisplaysFromTheirBuffers)
{
    Channel c;
    c.Receive("A\rB");
    c.Type("xy");
    c.data.SetMode(1);
    // Setting the mode alone redraws nothing.
    EXPECT_EQ(AllLines(c.rx), (Lines{"AB"}));
    c.data.Redraw();
    EXPECT_EQ(AllLines(c.rx), (Lines{"41 0D 42 "}));
    EXPECT_EQ(AllLines(c.tx), (Lines{"78 79 "}));
    c.data.SetMode(2);
    c.data.Redraw();
    EXPECT_EQ(AllLines(c.rx), (Lines{"41 0D 42 ", "A  .  B  "}));
    EXPECT_EQ(AllLines(c.tx), (Lines{"78 79 ", "x  y  "}));
}

struct RedrawCase {
    std::uint8_t from;
    std::uint8_t to;
};

class RedrawSamePicture : public ::testing::TestWithParam<RedrawCase> {};

// A redraw gives the picture of drawing the same bytes into empty displays,
// whatever the pending flags were before; later bytes continue it alike.
TEST_P(RedrawSamePicture, AsDrawingIntoEmptyDisplays)
{
    const std::string received = "line one\r\nline\ntwo\r" + std::string(70, 'w') + "\n\x01\xFF\r";
    const std::string typed = "hello\r\n\r";
    Channel changed;
    changed.data.SetMode(GetParam().from);
    changed.Receive(received);
    changed.Type(typed);
    changed.data.SetMode(GetParam().to);
    changed.data.Redraw();

    Channel fresh;
    fresh.data.SetMode(GetParam().to);
    fresh.Receive(received);
    fresh.Type(typed);

    EXPECT_EQ(AllLines(changed.rx), AllLines(fresh.rx));
    EXPECT_EQ(AllLines(changed.tx), AllLines(fresh.tx));
    EXPECT_EQ(changed.rx.Caret(), fresh.rx.Caret());
    EXPECT_EQ(changed.tx.Caret(), fresh.tx.Caret());

    changed.Receive("\nnext");
    changed.Type("\nmore");
    fresh.Receive("\nnext");
    fresh.Type("\nmore");
    EXPECT_EQ(AllLines(changed.rx), AllLines(fresh.rx));
    EXPECT_EQ(AllLines(changed.tx), AllLines(fresh.tx));

    // Redrawing again in the same mode changes nothing.
    const Lines rx = AllLines(changed.rx);
    const Lines tx = AllLines(changed.tx);
    changed.data.Redraw();
    EXPECT_EQ(AllLines(changed.rx), rx);
    EXPECT_EQ(AllLines(changed.tx), tx);
}

INSTANTIATE_TEST_SUITE_P(Modes, RedrawSamePicture,
                         ::testing::Values(RedrawCase{0, 1}, RedrawCase{1, 0}, RedrawCase{0, 2}, RedrawCase{2, 0},
                                           RedrawCase{1, 2}, RedrawCase{0, 0}, RedrawCase{5, 0},
                                           RedrawCase{0, 5}));

TEST(ChannelData, StoredModeFiveDrawsAsHex)
{
    Channel five;
    five.data.SetMode(5);
    five.Receive("Hi\r\n");
    five.Type("x");
    EXPECT_EQ(five.data.Mode(), 5);
    EXPECT_EQ(AllLines(five.rx), (Lines{"48 69 0D 0A "}));
    EXPECT_EQ(AllLines(five.tx), (Lines{"78 "}));
    five.data.Redraw();
    EXPECT_EQ(AllLines(five.rx), (Lines{"48 69 0D 0A "}));
}

TEST(ChannelData, ClearRxLeavesTransmitSideAndDoesNotComeBack)
{
    Channel c;
    c.Receive("old");
    c.Type("typed");
    c.data.ClearRx();
    EXPECT_EQ(c.rx.Count(), 0);
    EXPECT_TRUE(c.data.Received().Empty());
    EXPECT_EQ(AllLines(c.tx), (Lines{"typed"}));
    c.Receive("new");
    c.data.SetMode(1);
    c.data.Redraw();
    EXPECT_EQ(AllLines(c.rx), (Lines{"6E 65 77 "}));
    EXPECT_EQ(AllLines(c.tx), (Lines{"74 79 70 65 64 "}));
}

TEST(ChannelData, ClearTxLeavesReceiveSide)
{
    Channel c;
    c.Receive("in");
    c.Type("out");
    c.data.ClearTx();
    EXPECT_EQ(c.tx.Count(), 0);
    EXPECT_TRUE(c.data.Transmitted().Empty());
    EXPECT_EQ(AllLines(c.rx), (Lines{"in"}));
    c.data.Redraw();
    EXPECT_EQ(c.tx.Count(), 0);
    EXPECT_EQ(AllLines(c.rx), (Lines{"in"}));
}

// Connecting empties the displays only: a later redraw shows the older bytes
// before the newer ones.
TEST(ChannelData, ClearDisplaysKeepsBuffers)
{
    Channel c;
    c.Receive("ab");
    c.Type("t");
    c.data.ClearDisplays();
    EXPECT_EQ(c.rx.Count(), 0);
    EXPECT_EQ(c.tx.Count(), 0);
    c.Receive("c");
    EXPECT_EQ(AllLines(c.rx), (Lines{"c"}));
    c.data.Redraw();
    EXPECT_EQ(AllLines(c.rx), (Lines{"abc"}));
    EXPECT_EQ(AllLines(c.tx), (Lines{"t"}));
}

TEST(ChannelData, ResetAllEmptiesEverythingButKeepsMode)
{
    Channel c;
    c.data.SetMode(2);
    c.Receive("r");
    c.Type("t");
    c.data.ResetAll();
    EXPECT_EQ(c.rx.Count(), 0);
    EXPECT_EQ(c.tx.Count(), 0);
    EXPECT_TRUE(c.data.Received().Empty());
    EXPECT_TRUE(c.data.Transmitted().Empty());
    EXPECT_EQ(c.data.Mode(), 2);
}

TEST(ChannelData, LineEndCaretDiffersBetweenTheDisplays)
{
    Channel c;
    c.Receive("A\r\n");
    c.Type("A\r\n");
    EXPECT_EQ(c.rx.Caret(), (TextPos{0, 1}));
    EXPECT_EQ(c.tx.Caret(), (TextPos{1, 0}));
    EXPECT_FALSE(c.data.RxLineEndPending());
    c.Receive("\r");
    EXPECT_TRUE(c.data.RxLineEndPending());
    EXPECT_FALSE(c.data.TxLineEndPending());
}

// A buffer of several blocks is redrawn completely and in order.
TEST(ChannelData, RedrawOfLargeBufferInHex)
{
    Channel c;
    c.data.SetMode(0);
    const int size = 600000;
    for (int i = 0; i < size; ++i)
        c.data.AppendReceived(static_cast<std::uint8_t>(i % 251));
    c.data.SetMode(1);
    c.data.Redraw();
    ASSERT_EQ(c.rx.Count(), size / 20);
    for (int line : {0, 13107, 13108, size / 20 - 1}) {
        std::string expected;
        for (int k = 0; k < 20; ++k) {
            const int b = (line * 20 + k) % 251;
            const char digits[] = "0123456789ABCDEF";
            expected += digits[b >> 4];
            expected += digits[b & 15];
            expected += ' ';
        }
        EXPECT_EQ(c.rx.Line(line), expected) << line;
    }
}

} // namespace
