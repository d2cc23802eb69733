// "Send file..." through the window to a pseudo-terminal: the far end reads
// the file byte for byte, with and without pacing (the gaps measured where
// the bytes arrive), keys typed meanwhile come after it, and a stop or a lost
// port ends it with one sentence in the status panel.
#include "tests/app/send/SendFixture.h"

#include "tests/support/RandomBytes.h"
#include "tests/support/Waits.h"

#include <QTest>

#include <chrono>

namespace {

using std::chrono::milliseconds;

class RawSendTest : public SendFixture {
protected:
    void SendFile(const std::vector<std::uint8_t>& bytes, TRawPacing pace = {})
    {
        pacing = pace;
        ChooseFiles({WriteFile(QStringLiteral("raw.bin"), bytes)});
        Menu().SendFileItemClick(1);
    }

    static std::string Text(const std::vector<Arrival>& arrivals)
    {
        const std::vector<std::uint8_t> bytes = BytesOf(arrivals);
        return {bytes.begin(), bytes.end()};
    }

    // The gaps between arrivals, each with the byte before it.
    struct Gap {
        std::uint8_t after;
        milliseconds length;
    };
    static std::vector<Gap> Gaps(const std::vector<Arrival>& arrivals)
    {
        std::vector<Gap> gaps;
        for (std::size_t i = 1; i < arrivals.size(); ++i)
            gaps.push_back({arrivals[i - 1].byte,
                            std::chrono::duration_cast<milliseconds>(arrivals[i].at - arrivals[i - 1].at)});
        return gaps;
    }
};

TEST_F(RawSendTest, AMebibyteArrivesWholeAndTheEndIsTold)
{
    const std::vector<std::uint8_t> data = RandomBytes(1 << 20);
    SendFile(data);
    const std::vector<Arrival> got = ReadFarEnd(data.size(), 60000);
    EXPECT_TRUE(BytesOf(got) == data) << got.size() << " of " << data.size() << " bytes";
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(ended->End, TSendEnd::Sent);
    EXPECT_TRUE(ended->Text.startsWith(QStringLiteral("raw.bin: sent, 1,048,576 bytes")))
        << ended->Text.toStdString();
    EXPECT_EQ(Window().StatusText(0), ended->Text);
    const std::string sent = Transmitted();
    EXPECT_EQ(sent.size(), data.size());
    EXPECT_TRUE(std::vector<std::uint8_t>(sent.begin(), sent.end()) == data);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RawSendTest, AnEmptyFileEndsAtOnce)
{
    SendFile({});
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(ended->End, TSendEnd::Sent);
    EXPECT_TRUE(ended->Text.startsWith(QStringLiteral("raw.bin: sent, 0 bytes")));
}

TEST_F(RawSendTest, ADelayAfterEachByteSeparatesEveryByte)
{
    constexpr int kDelayMs = 30;
    const std::string text = "ab\ncd";
    SendFile({text.begin(), text.end()}, {kDelayMs, 0});
    const std::vector<Arrival> got = ReadFarEnd(text.size());
    ASSERT_EQ(Text(got), text);
    for (const Gap& gap : Gaps(got))
        EXPECT_GE(gap.length.count(), kDelayMs / 2) << "after " << int(gap.after);
}

TEST_F(RawSendTest, ADelayAfterEachLineEndSeparatesTheLines)
{
    constexpr int kDelayMs = 60;
    // LF, CR LF (one line end, at its LF) and CR alone.
    const std::string text = "one\ntwo\r\nthree\rfour";
    SendFile({text.begin(), text.end()}, {0, kDelayMs});
    const std::vector<Arrival> got = ReadFarEnd(text.size());
    ASSERT_EQ(Text(got), text);
    std::string longGapsAfter;
    for (const Gap& gap : Gaps(got)) {
        if (gap.length.count() >= kDelayMs / 2)
            longGapsAfter += static_cast<char>(gap.after);
    }
    // One pause after each line end and nowhere else: not between CR and LF.
    EXPECT_EQ(longGapsAfter, "\n\n\r");
}

TEST_F(RawSendTest, KeysTypedDuringAFileComeAfterIt)
{
    const std::string text = "0123456789";
    SendFile({text.begin(), text.end()}, {20, 0});
    QTest::keyClick(Field(), 'x');
    QTest::keyClick(Field(), 'y');
    QTest::keyClick(Field(), Qt::Key_Return);
    const std::vector<Arrival> got = ReadFarEnd(text.size() + 4);
    const std::vector<std::uint8_t> bytes = BytesOf(got);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text + "xy\r\n");
    EXPECT_EQ(Transmitted(), text + "xy\r\n");
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(ended->End, TSendEnd::Sent);
}

TEST_F(RawSendTest, StopDropsWhatWasNotWrittenAndKeysGoAtOnceAfterIt)
{
    // The far end reads nothing at first, so the line fills and bytes wait.
    const std::vector<std::uint8_t> data = RandomBytes(4 << 20);
    SendFile(data);
    ASSERT_TRUE(RunEventLoopUntil([&] { return ports->SendWaiting(1) > 0; }, 10000));
    Menu().StopItemClick(1);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->End, TSendEnd::Stopped);
    EXPECT_TRUE(ended->Text.startsWith(QStringLiteral("raw.bin: stopped after "))) << ended->Text.toStdString();
    EXPECT_EQ(ports->SendWaiting(1), 0u);
    EXPECT_FALSE(Channel().Sender().Busy());
    // A key after the stop goes behind what the port had taken, at once.
    QTest::keyClick(Field(), 'Z');
    std::vector<std::uint8_t> got = BytesOf(ReadFarEnd(data.size(), 3000));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 'Z');
    got.pop_back();
    EXPECT_LT(got.size(), data.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    // Stop with nothing sending beeps.
    const int before = beeps;
    Menu().StopItemClick(1);
    EXPECT_EQ(beeps, before + 1);
}

TEST_F(RawSendTest, ALostPortEndsTheFileWithOneSentence)
{
    const std::vector<std::uint8_t> data = RandomBytes(4 << 20);
    SendFile(data);
    ASSERT_GE(ReadFarEnd(50000).size(), 50000u);
    pty.CloseObserver();
    pty.CloseMaster();
    ASSERT_TRUE(WaitEnded(20000));
    EXPECT_EQ(ended->End, TSendEnd::Failed);
    EXPECT_TRUE(ended->Text.contains(QStringLiteral("the port was lost"))) << ended->Text.toStdString();
    EXPECT_FALSE(Channel().Sender().Busy());
    // Told in the status panel only, not in a message box as well.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toStdString());
    ASSERT_TRUE(RunEventLoopUntil([&] { return !ports->ComPort1.Connected(); }, 10000));
}

TEST_F(RawSendTest, AFileThatCannotBeOpenedIsRefusedWithAMessage)
{
    ChooseFiles({dir.filePath(QStringLiteral("missing.bin"))});
    Menu().SendFileItemClick(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("missing.bin"))) << messages[0].toStdString();
    EXPECT_FALSE(Channel().Sender().Busy());
}

} // namespace
