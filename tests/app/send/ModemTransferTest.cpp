// XMODEM and YMODEM through the window against lrzsz's own receivers, rx and
// rb, started on the far end of the channel's pseudo-terminal: the files
// arrive whole for every size around the block sizes and for 1 MiB, the
// receiver's start chooses checksum, CRC and 1K blocks, and a receiver that
// cancels or never answers ends the transfer with a reason.
#include "tests/app/send/SendFixture.h"

#include "app/send/ModemBlock.h"
#include "tests/support/PeerProgram.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <ostream>
#include <sstream>

namespace {

enum class Receiver { RxChecksum, RxCrc, Rb };

struct TransferCase {
    Receiver receiver;
    std::size_t size;
};

std::ostream& operator<<(std::ostream& out, const TransferCase& c)
{
    static const char* const kNames[] = {"RxChecksum", "RxCrc", "Rb"};
    return out << kNames[static_cast<int>(c.receiver)] << c.size;
}

class ModemTransferTest : public SendFixture {
protected:
    void SetUp() override
    {
        SendFixture::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("in")));
    }

    QString Inbox() const { return dir.filePath(QStringLiteral("in")); }

    std::unique_ptr<TPeerProgram> StartReceiver(Receiver receiver, const std::string& file = "got.bin")
    {
        std::vector<std::string> argv;
        switch (receiver) {
        case Receiver::RxChecksum:
            argv = {"rx", "-vv", file};
            break;
        case Receiver::RxCrc:
            argv = {"rx", "-c", file};
            break;
        case Receiver::Rb:
            argv = {"rb", "-vv"};
            break;
        }
        auto peer = std::make_unique<TPeerProgram>(argv, pty.Master(), Inbox().toStdString(),
                                                   dir.filePath(QStringLiteral("receiver.log")).toStdString());
        EXPECT_TRUE(peer->Started());
        return peer;
    }

    void StartSending(Receiver receiver, const QString& path)
    {
        ChooseFiles({path});
        if (receiver == Receiver::Rb)
            Menu().YmodemItemClick(1);
        else
            Menu().XmodemItemClick(1);
        ASSERT_TRUE(Channel().Sender().Busy());
    }

    std::string ReceiverLog() const
    {
        const auto bytes = ReadFile(dir.filePath(QStringLiteral("receiver.log")));
        return {bytes.begin(), bytes.end()};
    }
};

class ModemSizeTransferTest : public ModemTransferTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(ModemSizeTransferTest, TheReceiverGetsTheFile)
{
    const TransferCase& c = GetParam();
    const std::vector<std::uint8_t> data = RandomBytes(c.size);
    const QString path = WriteFile(QStringLiteral("data.bin"), data);
    StartSending(c.receiver, path);
    const auto peer = StartReceiver(c.receiver);
    ASSERT_TRUE(WaitEnded(120000)) << ReceiverLog();
    EXPECT_EQ(ended->End, TSendEnd::Sent) << ended->Text.toStdString();
    ASSERT_TRUE(peer->WaitEnd(20000));
    EXPECT_EQ(peer->ExitCode(), 0) << ReceiverLog();
    const std::vector<std::uint8_t> got = ReadFile(QDir(Inbox()).filePath(
        c.receiver == Receiver::Rb ? QStringLiteral("data.bin") : QStringLiteral("got.bin")));
    if (c.receiver == Receiver::Rb) {
        EXPECT_TRUE(got == data) << "got " << got.size() << " of " << data.size() << " bytes";
    } else {
        // XMODEM carries no size: the last block is padded with SUB.
        ASSERT_GE(got.size(), data.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
        EXPECT_EQ(got.size() % modem::kShortBlock, 0u);
        EXPECT_LT(got.size() - data.size(), modem::kShortBlock);
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(data.size()), got.end(),
                                [](std::uint8_t b) { return b == modem::SUB; }));
    }
    // Every block went through the transmit field and its buffer.
    EXPECT_GE(Transmitted().size(), data.size());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Window().StatusText(0).contains(QStringLiteral("sent"))) << Window().StatusText(0).toStdString();
}

std::vector<TransferCase> TransferCases()
{
    std::vector<TransferCase> cases;
    for (Receiver receiver : {Receiver::RxChecksum, Receiver::RxCrc, Receiver::Rb})
        for (std::size_t size : {0, 1, 127, 128, 129, 1023, 1024, 1025, 1 << 20}) {
            // XMODEM refuses an empty file (AnEmptyFileIsRefusedByXmodem).
            if (size > 0 || receiver == Receiver::Rb)
                cases.push_back({receiver, size});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModemSizeTransferTest, ::testing::ValuesIn(TransferCases()), [](const auto& info) {
    std::ostringstream name;
    name << info.param;
    return name.str();
});

// The receiver's start chooses the check: rx asks with NAK for the checksum
// and 128-byte blocks, rx -c with C for CRC-16, with which whole kilobytes go
// in 1K blocks; rb asks for CRC too.
TEST_F(ModemTransferTest, TheReceiverChoosesChecksumCrcAnd1K)
{
    struct Expect {
        Receiver receiver;
        std::uint8_t firstKind;  // of the first data block
        std::size_t firstLength; // of the first data block on the wire
    };
    const std::vector<std::uint8_t> data = RandomBytes(2100);
    const QString path = WriteFile(QStringLiteral("data.bin"), data);
    for (const Expect& e :
         {Expect{Receiver::RxChecksum, modem::SOH, 3 + 128 + 1}, Expect{Receiver::RxCrc, modem::STX, 3 + 1024 + 2},
          Expect{Receiver::Rb, modem::STX, 3 + 1024 + 2}}) {
        Channel().ClearOutputBtnClick();
        ended.reset();
        QDir(Inbox()).removeRecursively();
        QDir(dir.path()).mkpath(QStringLiteral("in"));
        StartSending(e.receiver, path);
        const auto peer = StartReceiver(e.receiver);
        ASSERT_TRUE(WaitEnded(60000));
        ASSERT_EQ(ended->End, TSendEnd::Sent) << ended->Text.toStdString() << ReceiverLog();
        ASSERT_TRUE(peer->WaitEnd(20000));
        const std::string sent = Transmitted();
        // YMODEM's block 0 (128 bytes and CRC) comes first.
        const std::size_t at = e.receiver == Receiver::Rb ? 3 + 128 + 2 : 0;
        ASSERT_GT(sent.size(), at + e.firstLength);
        EXPECT_EQ(static_cast<std::uint8_t>(sent[at]), e.firstKind);
        EXPECT_EQ(static_cast<std::uint8_t>(sent[at + 1]), 1);
        const std::size_t next = at + e.firstLength;
        EXPECT_EQ(static_cast<std::uint8_t>(sent[next + 1]), 2) << "block 2 follows block 1 at once";
    }
}

TEST_F(ModemTransferTest, YmodemSendsSeveralFilesWithTheirNames)
{
    const std::vector<std::uint8_t> a = RandomBytes(3000);
    const std::vector<std::uint8_t> b = RandomBytes(0);
    const std::vector<std::uint8_t> c = RandomBytes(200);
    const QStringList paths = {WriteFile(QStringLiteral("first.bin"), a),
                               WriteFile(QStringLiteral("empty.txt"), b),
                               WriteFile(QStringLiteral("third file.dat"), c)};
    ChooseFiles(paths);
    Menu().YmodemItemClick(1);
    const auto peer = StartReceiver(Receiver::Rb);
    ASSERT_TRUE(WaitEnded(60000)) << ReceiverLog();
    EXPECT_EQ(ended->End, TSendEnd::Sent) << ended->Text.toStdString();
    ASSERT_TRUE(peer->WaitEnd(20000));
    EXPECT_EQ(peer->ExitCode(), 0) << ReceiverLog();
    EXPECT_TRUE(ReadFile(QDir(Inbox()).filePath(QStringLiteral("first.bin"))) == a);
    EXPECT_TRUE(QFile::exists(QDir(Inbox()).filePath(QStringLiteral("empty.txt"))));
    EXPECT_TRUE(ReadFile(QDir(Inbox()).filePath(QStringLiteral("empty.txt"))).empty());
    EXPECT_TRUE(ReadFile(QDir(Inbox()).filePath(QStringLiteral("third file.dat"))) == c);
}

// The test plays the receiver on the far end: it starts with C, takes
// blocks and answers as a script says.
class ScriptedReceiverTest : public ModemTransferTest {
protected:
    // Reads one data block of the CRC kind (1K) from the far end.
    std::vector<std::uint8_t> ReadBlock() { return BytesOf(ReadFarEnd(3 + 1024 + 2, 10000)); }
    void Answer(std::vector<std::uint8_t> bytes) { ASSERT_TRUE(pty.WriteMaster(bytes)); }
};

TEST_F(ScriptedReceiverTest, AReceiverThatCancelsEndsTheTransfer)
{
    StartSending(Receiver::RxCrc, WriteFile(QStringLiteral("data.bin"), RandomBytes(100000)));
    Answer({modem::CrcRequest});
    const std::vector<std::uint8_t> first = ReadBlock();
    ASSERT_EQ(first.size(), 3u + 1024 + 2);
    EXPECT_EQ(first[0], modem::STX);
    Answer({modem::ACK});
    EXPECT_EQ(ReadBlock()[1], 2);
    // lrzsz cancels with ten CAN and ten backspaces.
    std::vector<std::uint8_t> cancel(10, modem::CAN);
    cancel.insert(cancel.end(), 10, 0x08);
    Answer(cancel);
    ASSERT_TRUE(WaitEnded(20000));
    EXPECT_EQ(ended->End, TSendEnd::Failed);
    EXPECT_TRUE(
        ended->Text.contains(QStringLiteral("failed (the receiver cancelled) after 1,024 of 100,000 bytes")))
        << ended->Text.toStdString();
    EXPECT_EQ(Window().StatusText(0), ended->Text);
    EXPECT_FALSE(Channel().Sender().Busy());
    // Nothing more goes out; what arrives now is shown again.
    EXPECT_TRUE(ReadFarEnd(1, 300).empty());
    Answer({'o', 'k'});
    ASSERT_TRUE(RunEventLoopUntil([&] { return Channel().Data().Received().Size() >= 2; }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptedReceiverTest, StopSendsACancelAndNothingAfterIt)
{
    StartSending(Receiver::RxCrc, WriteFile(QStringLiteral("data.bin"), RandomBytes(100000)));
    Answer({modem::CrcRequest});
    ASSERT_EQ(ReadBlock().size(), 3u + 1024 + 2);
    Menu().StopItemClick(1);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->End, TSendEnd::Stopped);
    EXPECT_TRUE(ended->Text.startsWith(QStringLiteral("data.bin (XMODEM): stopped after 0 of 100,000 bytes")))
        << ended->Text.toStdString();
    EXPECT_EQ(BytesOf(ReadFarEnd(2, 5000)), (std::vector<std::uint8_t>{modem::CAN, modem::CAN}));
    // An answer that comes late changes nothing and is shown.
    Answer({modem::ACK});
    EXPECT_TRUE(ReadFarEnd(1, 300).empty());
    EXPECT_FALSE(Channel().Sender().Busy());
}

TEST_F(ModemTransferTest, AnEmptyFileIsRefusedByXmodem)
{
    ChooseFiles({WriteFile(QStringLiteral("empty.bin"), {})});
    Menu().XmodemItemClick(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("cannot send an empty file"))) << messages[0].toStdString();
    EXPECT_FALSE(Channel().Sender().Busy());
}

TEST_F(ModemTransferTest, AReceiverThatNeverAnswersTimesOut)
{
    Menu().SetModemTiming({300, 300});
    for (Receiver receiver : {Receiver::RxCrc, Receiver::Rb}) {
        ended.reset();
        StartSending(receiver, WriteFile(QStringLiteral("data.bin"), RandomBytes(5000)));
        ASSERT_TRUE(WaitEnded(20000));
        EXPECT_EQ(ended->End, TSendEnd::Failed);
        EXPECT_TRUE(ended->Text.contains(QStringLiteral("timeout"))) << ended->Text.toStdString();
        // The cancel went out to whoever may still listen.
        const std::vector<std::uint8_t> farEnd = BytesOf(ReadFarEnd(2, 5000));
        EXPECT_EQ(farEnd, (std::vector<std::uint8_t>{modem::CAN, modem::CAN}));
    }
}

} // namespace
