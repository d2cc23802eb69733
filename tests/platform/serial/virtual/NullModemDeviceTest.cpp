// Two null-modem ends inside one process: data, breaks and modem lines cross
// over; an end alone is a cable with nothing at the far end.
#include "platform/serial/virtual/NullModemDevice.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <vector>

namespace {

// Ends at the first Read that fails, which for an empty inbox is EAGAIN. It relies on that: an Ok
// with no bytes would keep the loop going.
std::vector<std::uint8_t> ReadAll(TComDevice& device)
{
    std::vector<std::uint8_t> got;
    std::uint8_t buffer[4096];
    for (;;) {
        const TSysResult r = device.Read(buffer, sizeof buffer);
        if (!r.Ok())
            break;
        got.insert(got.end(), buffer, buffer + r.Value);
    }
    return got;
}

bool Readable(const TComDevice& device)
{
    struct pollfd p {
        device.PollHandle(), POLLIN, 0
    };
    // With a timeout of 0 this tells the state at this moment and does not wait for data.
    return ::poll(&p, 1, 0) == 1;
}

// COM7 mapped to null-modem:COM8 and COM8 to null-modem:COM7, both open.
class NullModemPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name after the colon is the partner's, not the end's own, so a is COM7 and b is
        // COM8.
        ASSERT_TRUE(a.Open("null-modem:COM8").Ok());
        ASSERT_TRUE(b.Open("null-modem:COM7").Ok());
    }
    TNullModemDevice a;
    TNullModemDevice b;
};

TEST_F(NullModemPair, BytesAndBreaksCrossInTheMarkedForm)
{
    EXPECT_EQ(a.ReadForm(), TReadForm::Marked);
    EXPECT_FALSE(Readable(b));
    const std::uint8_t data[] = {0x41, 0xFF, 0x00};
    // The count is in the caller's bytes: 3, though the 0xFF among them becomes two in the peer's
    // inbox.
    EXPECT_EQ(a.Write(data, 3).Value, 3);
    EXPECT_TRUE(a.SetBreak(true).Ok());
    EXPECT_TRUE(a.SetBreak(false).Ok());
    EXPECT_TRUE(Readable(b));
    // 0x41 passes as it is, the data byte 0xFF is doubled, 0x00 passes, and the break arrives as
    // 0xFF 0x00 0x00: 1 + 2 + 1 + 3 = 7 bytes. Doubling keeps a data 0xFF distinct from the start
    // of a mark. Ending the break adds nothing.
    EXPECT_EQ(ReadAll(b), (std::vector<std::uint8_t>{0x41, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00}));
    EXPECT_FALSE(Readable(b));
    EXPECT_EQ(b.Read(const_cast<std::uint8_t*>(data), 1).Error, EAGAIN);
    // The other way.
    const std::uint8_t back[] = {0x42};
    EXPECT_EQ(b.Write(back, 1).Value, 1);
    EXPECT_EQ(ReadAll(a), (std::vector<std::uint8_t>{0x42}));
    EXPECT_TRUE(ReadAll(b).empty());
}

TEST_F(NullModemPair, RtsDrivesThePeersCtsAndDtrItsDsr)
{
    struct Case {
        bool rts, dtr;
    };
    // The order switches one line alone, then the other alone, then both, then none, so a crossed
    // or stuck line shows.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        a.SetOutput(TOutputLine::Rts, c.rts);
        a.SetOutput(TOutputLine::Dtr, c.dtr);
        TModemInputs seen;
        ASSERT_TRUE(b.ReadInputs(seen).Ok());
        EXPECT_EQ(seen.Cts, c.rts);
        EXPECT_EQ(seen.Dsr, c.dtr);
    }
    a.SetOutput(TOutputLine::Rts, true);
    // The peer's lines drop when it closes.
    TModemInputs seen;
    b.ReadInputs(seen);
    EXPECT_TRUE(seen.Cts);
    a.Close();
    b.ReadInputs(seen);
    EXPECT_FALSE(seen.Cts);
    EXPECT_FALSE(seen.Dsr);
}

TEST(NullModemDevice, AnEndAloneLosesWhatItSendsAndTheSamePartnerCannotBeTakenTwice)
{
    TNullModemDevice a;
    ASSERT_TRUE(a.Open("null-modem:COM8").Ok());
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(a.Write(data, 3).Value, 3);
    TNullModemDevice twin;
    // A partner can be claimed once: a already holds COM8 as its far end.
    EXPECT_EQ(twin.Open("null-modem:COM8").Error, EBUSY);
    EXPECT_EQ(twin.Open("null-modem:").Error, EINVAL);
    TNullModemDevice b;
    ASSERT_TRUE(b.Open("null-modem:COM7").Ok());
    // The three bytes were sent before this end opened, and they are not kept for it.
    EXPECT_TRUE(ReadAll(b).empty());
}

TEST_F(NullModemPair, AFullInboxHoldsTheWriterBackUntilThePeerReads)
{
    // Must be larger than an inbox, or the check that less than the block was sent fails. The
    // filler is not 0xFF, which would be doubled and make the number of bytes read differ from the
    // number sent.
    std::vector<std::uint8_t> block(256 * 1024, 0x55);
    std::size_t sent = 0;
    for (;;) {
        const TSysResult r = a.Write(block.data(), block.size());
        if (!r.Ok()) {
            EXPECT_EQ(r.Error, EAGAIN);
            break;
        }
        sent += static_cast<std::size_t>(r.Value);
    }
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, block.size());
    // 0 means that the wait ran out with the inbox still full; once the peer has read, the same
    // call gives 1.
    EXPECT_EQ(a.WaitWritable(10).Value, 0);
    EXPECT_EQ(ReadAll(b).size(), sent);
    EXPECT_EQ(a.WaitWritable(10).Value, 1);
    EXPECT_TRUE(a.Write(block.data(), 1).Ok());
}

}
