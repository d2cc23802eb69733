// The XMODEM / YMODEM sender as a state machine, against a receiver played
// by the test: the blocks it writes (kind, number, check), what the receiver
// reassembles, the choice of check and block size by the receiver's start,
// retries, timeouts, cancels from either side and stale requests.
#include "app/send/ModemSender.h"

#include "tests/support/RandomBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using namespace modem;

// Read holds the bytes by reference, so the vector must outlive the sender that takes the file. It
// returns how many bytes it filled in, fewer than asked for only at the end: for a file of 130
// bytes, a read of 128 at offset 128 gives 2.
TModemFile FileOf(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    TModemFile file;
    file.Name = name;
    file.Size = bytes.size();
    file.Read = [&bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::size_t n = 0;
        for (; n < out.size() && offset + n < bytes.size(); ++n)
            out[n] = bytes[offset + n];
        return n;
    };
    return file;
}

// One block as the receiver reads it; ok false when its frame or check is wrong.
struct Block {
    // Set last, once frame and check both hold; until then the other fields may be filled only in
    // part.
    bool ok = false;
    std::uint8_t kind = 0;
    std::uint8_t number = 0;
    std::vector<std::uint8_t> data;
};

// Takes one whole block as the sender returned it. The check is not marked in the block itself, so
// the caller must say which one was agreed on at the start.
Block ParseBlock(const std::vector<std::uint8_t>& out, TCheck check)
{
    Block block;
    if (out.empty() || (out[0] != SOH && out[0] != STX))
        return block;
    block.kind = out[0];
    const std::size_t size = out[0] == STX ? kLongBlock : kShortBlock;
    const std::size_t tail = check == TCheck::Crc16 ? 2 : 1;
    // The length must fit exactly: 3 + 128 + 1 = 132 bytes with a checksum, 133 with a CRC, 1029
    // for a long block with a CRC. The third byte is the complement of the number, so 1 is
    // followed by 0xFE; the cast is needed because ~ works on int.
    if (out.size() != 3 + size + tail || static_cast<std::uint8_t>(~out[1]) != out[2])
        return block;
    block.number = out[1];
    // The padding stays in the data; cutting it off is left to the caller.
    block.data.assign(out.begin() + 3, out.begin() + 3 + static_cast<std::ptrdiff_t>(size));
    if (check == TCheck::Sum) {
        block.ok = out.back() == Checksum(block.data);
        return block;
    }
    const std::uint16_t crc = Crc16(block.data);
    // The CRC comes high byte first.
    block.ok = out[3 + size] == (crc >> 8) && out[4 + size] == (crc & 0xFF);
    return block;
}

// Plays a well-behaved receiver: starts with request, ACKs every good block in
// sequence, NAKs the first EOT of a YMODEM file. Collects what it got.
struct Received {
    // Includes the padding of the last block.
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::string> headers; // YMODEM block 0 contents up to the size
    std::vector<std::uint8_t> kinds;  // SOH / STX of each data block
    TModemOutcome outcome = TModemOutcome::Running;
};

// Each turn answers what the sender wrote last and takes its next output from that answer. XMODEM
// starts within the one file at block 1. YMODEM starts outside a file at block 0, goes into one
// with each header and leaves it with the acknowledged EOT.
Received Transfer(TModemProtocol protocol, std::vector<TModemFile> files, std::uint8_t request)
{
    TModemSender sender(protocol, std::move(files));
    Received got;
    const TCheck check = request == NAK ? TCheck::Sum : TCheck::Crc16;
    std::vector<std::uint8_t> out = sender.Receive(std::vector<std::uint8_t>{request});
    std::uint8_t expected = protocol == TModemProtocol::Xmodem ? 1 : 0;
    bool eotSeen = false;
    bool inFile = protocol == TModemProtocol::Xmodem;
    if (inFile)
        got.files.emplace_back();
    // The guard ends the loop for a sender that never finishes; the outcome is then still Running
    // and fails the caller's check.
    for (int guard = 0; guard < 100000 && sender.Running(); ++guard) {
        if (out.size() == 1 && out[0] == EOT) {
            // The first EOT of a YMODEM file is refused, the repeated one accepted, so the sender
            // must be able to send it twice.
            if (protocol == TModemProtocol::Ymodem && !eotSeen) {
                eotSeen = true;
                out = sender.Receive(std::vector<std::uint8_t>{NAK});
                continue;
            }
            eotSeen = false;
            inFile = false;
            expected = 0;
            // After the EOT, YMODEM needs the request as well as the ACK: it asks for the next
            // header, or for the empty one that ends the batch.
            out = sender.Receive(protocol == TModemProtocol::Ymodem ? std::vector<std::uint8_t>{ACK, CrcRequest}
                                                                    : std::vector<std::uint8_t>{ACK});
            continue;
        }
        // Block 0 is read with a CRC whatever the request was; only the data blocks follow the
        // check chosen by the receiver.
        const Block block = ParseBlock(out, inFile ? check : TCheck::Crc16);
        if (!block.ok || block.number != expected) {
            ADD_FAILURE() << "bad block, expected number " << int(expected);
            break;
        }
        if (!inFile) {
            // Block 0: a file's header or the end of the batch.
            const std::string info(block.data.begin(), block.data.end());
            // An empty name marks the end of the batch. The ACK finishes the sender, which ends
            // the loop.
            if (info[0] == 0) {
                out = sender.Receive(std::vector<std::uint8_t>{ACK});
                continue;
            }
            // The header holds the name, a NUL, then the size. The first c_str stops at that NUL,
            // the second starts behind it, which gives "a|1500".
            got.headers.push_back(std::string(info.c_str()) + "|"
                                  + std::string(info.c_str() + info.find('\0') + 1));
            got.files.emplace_back();
            inFile = true;
            expected = 1;
            // The ACK is for the header, the request starts the data blocks and picks their check
            // again.
            out = sender.Receive(std::vector<std::uint8_t>{ACK, request});
            continue;
        }
        got.kinds.push_back(block.kind);
        got.files.back().insert(got.files.back().end(), block.data.begin(), block.data.end());
        // Wraps from 255 to 0 like the one-byte number in the block.
        ++expected;
        out = sender.Receive(std::vector<std::uint8_t>{ACK});
    }
    got.outcome = sender.Outcome();
    return got;
}

struct SizeCase {
    TModemProtocol protocol;
    std::uint8_t request;
    std::size_t size;
};

// Also makes the test names, such as XSum0 or YCrc3000, so it may write only letters, digits and
// underscores.
std::ostream& operator<<(std::ostream& out, const SizeCase& c)
{
    return out << (c.protocol == TModemProtocol::Xmodem ? "X" : "Y") << (c.request == NAK ? "Sum" : "Crc")
               << c.size;
}

class ModemSizeTest : public ::testing::TestWithParam<SizeCase> {};

// For 3000 bytes with a CRC the sender writes two long blocks, then the remaining 952 bytes in
// eight short ones: 3072 bytes, the last 72 of them SUB. With the checksum it is 24 short blocks
// and the same total.
TEST_P(ModemSizeTest, TheReceiverGetsTheFileInBlocksTheStartChose)
{
    const SizeCase& c = GetParam();
    const std::vector<std::uint8_t> data = RandomBytes(c.size);
    const Received got = Transfer(c.protocol, {FileOf("pattern.bin", data)}, c.request);
    ASSERT_EQ(got.outcome, TModemOutcome::Done);
    ASSERT_EQ(got.files.size(), 1u);
    const std::vector<std::uint8_t>& file = got.files[0];
    // The data comes first, then SUB up to the end of the last block.
    ASSERT_GE(file.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin()));
    EXPECT_TRUE(std::all_of(file.begin() + static_cast<std::ptrdiff_t>(data.size()), file.end(),
                            [](std::uint8_t b) { return b == SUB; }));
    EXPECT_EQ(file.size() % kShortBlock, 0u);
    // Less than one short block of padding: 1025 bytes go out as 1024 + 128 and not as two long
    // blocks.
    EXPECT_LT(file.size() - data.size(), kShortBlock);
    // 1K blocks with CRC while 1024 bytes are left, 128-byte blocks else.
    std::size_t longBlocks = 0;
    for (std::uint8_t kind : got.kinds)
        longBlocks += kind == STX;
    // Whole division: 1023 bytes give no long block, 3000 give two.
    EXPECT_EQ(longBlocks, c.request == NAK ? 0u : c.size / kLongBlock);
    if (c.protocol == TModemProtocol::Ymodem) {
        ASSERT_EQ(got.headers.size(), 1u);
        EXPECT_EQ(got.headers[0], "pattern.bin|" + std::to_string(c.size));
    }
}

// The sizes lie on both sides of the short and the long block's edge, plus the empty file; with
// two protocols and two requests that makes 36 cases.
std::vector<SizeCase> SizeCases()
{
    std::vector<SizeCase> cases;
    for (TModemProtocol protocol : {TModemProtocol::Xmodem, TModemProtocol::Ymodem})
        for (std::uint8_t request : {NAK, CrcRequest})
            for (std::size_t size : {0, 1, 127, 128, 129, 1023, 1024, 1025, 3000})
                cases.push_back({protocol, request, size});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModemSizeTest, ::testing::ValuesIn(SizeCases()), [](const auto& info) {
    std::ostringstream name;
    name << info.param;
    return name.str();
});

// The empty file in the middle still gets its header and EOT but no data block, and the batch goes
// on behind it.
TEST(ModemSenderTest, YmodemSendsABatchAndEndsItWithAnEmptyHeader)
{
    const std::vector<std::uint8_t> a = RandomBytes(1500);
    const std::vector<std::uint8_t> b = RandomBytes(0);
    const std::vector<std::uint8_t> c = RandomBytes(130);
    const Received got =
        Transfer(TModemProtocol::Ymodem, {FileOf("a", a), FileOf("b", b), FileOf("c", c)}, CrcRequest);
    ASSERT_EQ(got.outcome, TModemOutcome::Done);
    EXPECT_EQ(got.headers, (std::vector<std::string>{"a|1500", "b|0", "c|130"}));
    ASSERT_EQ(got.files.size(), 3u);
    // Only the length of the original is compared, which leaves the padding out.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), got.files[0].begin()));
    EXPECT_TRUE(got.files[1].empty());
    EXPECT_TRUE(std::equal(c.begin(), c.end(), got.files[2].begin()));
}

// The end block is the last thing sent, so silence after it counts as success and not as a
// timeout.
TEST(ModemSenderTest, AnUnacknowledgedEndOfBatchStillEndsIt)
{
    const std::vector<std::uint8_t> data = RandomBytes(10);
    TModemSender sender(TModemProtocol::Ymodem, {FileOf("f", data)}, {1000, 900, 1, 50});
    sender.Receive(std::vector<std::uint8_t>{CrcRequest});
    // The header is acknowledged and the data requested; the ten bytes fit one block, so the next
    // ACK already brings the EOT.
    sender.Receive(std::vector<std::uint8_t>{ACK, CrcRequest});
    EXPECT_EQ(sender.Receive(std::vector<std::uint8_t>{ACK}), std::vector<std::uint8_t>{EOT});
    const std::vector<std::uint8_t> end = sender.Receive(std::vector<std::uint8_t>{ACK, CrcRequest});
    EXPECT_EQ(end, EndOfBatchBlock());
    // The last of the four settings is the wait that applies once the end block is out.
    EXPECT_EQ(sender.WaitMs(), 50);
    EXPECT_EQ(sender.Timeout(), std::vector<std::uint8_t>{});
    EXPECT_EQ(sender.Outcome(), TModemOutcome::Done);
    // Counts the bytes of the file, not the 128 of the padded block.
    EXPECT_EQ(sender.TotalAcknowledged(), 10u);
}

// With all data acknowledged, a missing answer to the EOT does not fail the transfer: the first
// timeout repeats the EOT, the second ends as Done without a cancel.
TEST(ModemSenderTest, AnUnacknowledgedXmodemEndIsSentOnceMoreThenTakenAsSent)
{
    const std::vector<std::uint8_t> data = RandomBytes(10);
    TModemSender sender(TModemProtocol::Xmodem, {FileOf("f", data)}, {1000, 900, 1, 50});
    sender.Receive(std::vector<std::uint8_t>{NAK});
    EXPECT_EQ(sender.Receive(std::vector<std::uint8_t>{ACK}), std::vector<std::uint8_t>{EOT});
    EXPECT_EQ(sender.WaitMs(), 50);
    EXPECT_EQ(sender.Timeout(), std::vector<std::uint8_t>{EOT});
    EXPECT_TRUE(sender.Running());
    EXPECT_EQ(sender.Timeout(), std::vector<std::uint8_t>{});
    EXPECT_EQ(sender.Outcome(), TModemOutcome::Done);
    // A NAK to the EOT is a refusal like any other: sent again, counted.
    TModemSender refused(TModemProtocol::Xmodem, {FileOf("f", data)});
    refused.Receive(std::vector<std::uint8_t>{NAK});
    refused.Receive(std::vector<std::uint8_t>{ACK});
    EXPECT_EQ(refused.Receive(std::vector<std::uint8_t>{NAK}), std::vector<std::uint8_t>{EOT});
    EXPECT_EQ(refused.Retries(), 1);
}

// The size is written in decimal and the time in octal, so size 10 and time 8 both read "10".
TEST(ModemSenderTest, TheHeaderCarriesTheModificationTimeInOctal)
{
    const std::vector<std::uint8_t> header = HeaderBlock("x.bin", 10, 8);
    ASSERT_EQ(header.size(), 3 + kShortBlock + 2);
    // The literal is split after \0 because \010 would be read as a single octal escape. The 11
    // characters are 5 for the name, the NUL and 5 for "10 10"; three zero bytes of the filling
    // follow.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data()) + 3, 14), std::string("x.bin\0"
                                                                                             "10 10",
                                                                                             11)
                                                                                     + std::string(3, '\0'));
}

// Runs once with NAKs and once with silence. Both use up the same number of retries and end in a
// cancel, but with different outcomes.
TEST(ModemSenderTest, AnUnansweredBlockIsSentAgainUntilTheRetriesAreUsedUp)
{
    const std::vector<std::uint8_t> data = RandomBytes(300);
    for (const bool silence : {false, true}) {
        TModemSender sender(TModemProtocol::Xmodem, {FileOf("f", data)});
        const std::vector<std::uint8_t> first = sender.Receive(std::vector<std::uint8_t>{NAK});
        ASSERT_EQ(first.size(), 3 + kShortBlock + 1);
        // The block goes out once and then kMaxRetries times more, byte for byte the same; only
        // the request after that ends the transfer.
        for (int retry = 1; retry <= TModemSender::kMaxRetries; ++retry) {
            const std::vector<std::uint8_t> again =
                silence ? sender.Timeout() : sender.Receive(std::vector<std::uint8_t>{NAK});
            EXPECT_EQ(again, first) << "retry " << retry;
        }
        EXPECT_TRUE(sender.Running());
        const std::vector<std::uint8_t> last =
            silence ? sender.Timeout() : sender.Receive(std::vector<std::uint8_t>{NAK});
        EXPECT_EQ(last, (std::vector<std::uint8_t>{CAN, CAN}));
        EXPECT_EQ(sender.Outcome(), silence ? TModemOutcome::TimedOut : TModemOutcome::TooManyRetries);
    }
}

TEST(ModemSenderTest, AReceiverThatNeverStartsTimesOut)
{
    TModemSender sender(TModemProtocol::Ymodem, {}, {250, 100});
    EXPECT_EQ(sender.WaitMs(), 250);
    // Before the start only a request counts: a stray letter, an ACK and a zero byte bring no
    // answer and do not end the wait.
    EXPECT_EQ(sender.Receive(std::vector<std::uint8_t>{'x', ACK, 0}), std::vector<std::uint8_t>{});
    EXPECT_EQ(sender.Timeout(), (std::vector<std::uint8_t>{CAN, CAN}));
    EXPECT_EQ(sender.Outcome(), TModemOutcome::TimedOut);
}

TEST(ModemSenderTest, TwoCansInARowCancelEvenAcrossBatchesOneDoesNot)
{
    const std::vector<std::uint8_t> data = RandomBytes(1000);
    TModemSender sender(TModemProtocol::Xmodem, {FileOf("f", data)});
    sender.Receive(std::vector<std::uint8_t>{CrcRequest});
    sender.Receive(std::vector<std::uint8_t>{CAN});
    // Any other byte between two CANs starts the count again, so a single CAN from line noise does
    // not end the transfer.
    sender.Receive(std::vector<std::uint8_t>{'z'});
    EXPECT_TRUE(sender.Running());
    sender.Receive(std::vector<std::uint8_t>{CAN});
    EXPECT_TRUE(sender.Running());
    // The second CAN comes in a call of its own, so the sender must remember the first one between
    // calls. It answers nothing, as the receiver has already given up.
    EXPECT_EQ(sender.Receive(std::vector<std::uint8_t>{CAN}), std::vector<std::uint8_t>{});
    EXPECT_EQ(sender.Outcome(), TModemOutcome::ReceiverCancelled);
    // Stopping a transfer that has ended sends nothing.
    EXPECT_EQ(sender.Stop(), std::vector<std::uint8_t>{});
}

// A waiting receiver repeats its request, so several can lie in the input when the sender first
// reads it.
TEST(ModemSenderTest, RequestsBehindTheOneActedOnAreStale)
{
    const std::vector<std::uint8_t> data = RandomBytes(600);
    TModemSender sender(TModemProtocol::Xmodem, {FileOf("f", data)});
    const std::vector<std::uint8_t> block1 =
        sender.Receive(std::vector<std::uint8_t>{CrcRequest, CrcRequest, CrcRequest});
    EXPECT_EQ(ParseBlock(block1, TCheck::Crc16).number, 1);
    // Had the repeats counted, block 1 would have gone out again.
    const std::vector<std::uint8_t> block2 = sender.Receive(std::vector<std::uint8_t>{ACK});
    EXPECT_EQ(ParseBlock(block2, TCheck::Crc16).number, 2);
    // One short block: 600 bytes are less than a long block needs, even with the CRC.
    EXPECT_EQ(sender.FileAcknowledged(), 128u);
    EXPECT_EQ(sender.Retries(), 0);
}

TEST(ModemSenderTest, StopSendsACancel)
{
    const std::vector<std::uint8_t> data = RandomBytes(4000);
    TModemSender sender(TModemProtocol::Ymodem, {FileOf("f", data)});
    sender.Receive(std::vector<std::uint8_t>{CrcRequest});
    EXPECT_EQ(sender.Stop(), (std::vector<std::uint8_t>{CAN, CAN}));
    EXPECT_EQ(sender.Outcome(), TModemOutcome::Stopped);
    // An ACK that was still on its way when the user stopped must not bring out another block.
    EXPECT_EQ(sender.Receive(std::vector<std::uint8_t>{ACK}), std::vector<std::uint8_t>{});
}

TEST(ModemSenderTest, AFileThatCannotBeReadCancels)
{
    TModemFile file;
    file.Name = "short";
    file.Size = 1000;
    // Fills only half of what is asked for, 64 of 128 bytes, although the size promises 1000. The
    // sender must cancel before the first data block goes out and not pad the gap.
    file.Read = [](std::uint64_t, std::span<std::uint8_t> out) { return out.size() / 2; };
    TModemSender sender(TModemProtocol::Xmodem, {file});
    EXPECT_EQ(sender.Receive(std::vector<std::uint8_t>{NAK}), (std::vector<std::uint8_t>{CAN, CAN}));
    EXPECT_EQ(sender.Outcome(), TModemOutcome::ReadFailed);
}

TEST(ModemBlockTest, ChecksAgainstKnownValues)
{
    const std::string text = "123456789";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // CRC-16/XMODEM of "123456789".
    EXPECT_EQ(Crc16(bytes), 0x31C3);
    // The character codes 0x31 to 0x39 add up to 477, which is 0x1DD; the checksum keeps the low
    // byte, 0xDD.
    EXPECT_EQ(Checksum(bytes), static_cast<std::uint8_t>(0x1DD));
}

} // namespace
