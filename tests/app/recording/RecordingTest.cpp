// The capture and the channel logs driven through the File menu's items, on
// the window with simulated ports: what tshark reads back, the logs' lines,
// the captions, and a full disk that stops a capture without touching the
// channels.
#include "tests/app/ChannelRig.h"
#include "tests/app/ChannelText.h"

#include "app/controls/LatchButton.h"
#include "app/recording/RecordingMenu.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Colors.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Tshark.h"
#include "tests/support/Waits.h"

#include "kit/Tasten.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <set>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using ByteVector = std::vector<std::uint8_t>;

// Gives an empty string for a file that cannot be opened, so a missing log fails the caller's
// comparison. Latin-1 turns each byte into one character of the same value, which lets raw logs
// with 0x00 or 0xFF be compared byte for byte.
QString ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

// Replaces the menu's dialogs with steps answered from the members below: a test sets the path or
// the log choice, triggers the menu item as a click would, and reads what the user would have been
// told from messages.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.ShowAndPaint();
        // The steps read the members when an item is triggered, not here, so a test can change an
        // answer between two clicks.
        Menu().SetMessageStep([this](const QString& message) { messages.push_back(message); });
        Menu().SetCaptureFileStep([this] { return capturePath; });
        // Channels count from 1, the array from 0.
        Menu().SetLogDialogStep([this](int channel, const TLogChoice&) { return logChoice[channel - 1]; });
    }

    TRecordingMenu& Menu() { return rig.window->RecordingMenu(); }
    QString Path(const char* name) { return rig.dir.filePath(QString::fromLatin1(name)); }
    // The count is the channel's total since its start, not what the last Receive brought, so a
    // later wait must add the bytes before it. Running out of time records a failure but lets the
    // test go on.
    void WaitReceived(int channel, std::size_t count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.Channel(channel).Data().Received().Size() >= count; }, 5000));
    }

    ChannelRig rig;
    // Empty stands for a cancelled file dialog.
    QString capturePath;
    // No value stands for a cancelled log dialog.
    std::optional<TLogChoice> logChoice[2];
    std::vector<QString> messages;
};

// Each item both starts and stops its recording, and its caption tells which of the two the next
// click does.
TEST_F(RecordingTest, ItemsNameWhatAClickDoes)
{
    EXPECT_EQ(Menu().CaptureItem->text(), "&Capture...");
    EXPECT_EQ(Menu().LogItem[0]->text(), "Log channel &1...");
    EXPECT_EQ(Menu().LogItem[1]->text(), "Log channel &2...");
    EXPECT_TRUE(rig.window->File1->actions().contains(Menu().CaptureItem));

    capturePath = Path("c.pcapng");
    logChoice[1] = TLogChoice{Path("two.log"), TLogFormat::Text, TRecordFile::TMode::Replace};
    Menu().CaptureItem->trigger();
    Menu().LogItem[1]->trigger();
    EXPECT_EQ(Menu().CaptureItem->text(), "Stop &capture");
    // Only channel 2 was started; the caption of channel 1 must not follow it.
    EXPECT_EQ(Menu().LogItem[0]->text(), "Log channel &1...");
    EXPECT_EQ(Menu().LogItem[1]->text(), "Stop log channel &2");
    EXPECT_TRUE(rig.window->Recording().Capturing());

    Menu().CaptureItem->trigger();
    Menu().LogItem[1]->trigger();
    EXPECT_EQ(Menu().CaptureItem->text(), "&Capture...");
    EXPECT_EQ(Menu().LogItem[1]->text(), "Log channel &2...");
    // False only now that both the capture and the log have ended.
    EXPECT_FALSE(rig.window->Recording().Recording());

    // Cancelled dialogs start nothing.
    capturePath.clear();
    logChoice[0].reset();
    Menu().CaptureItem->trigger();
    Menu().LogItem[0]->trigger();
    EXPECT_FALSE(rig.window->Recording().Recording());
    EXPECT_TRUE(messages.empty());
}

// The folder is missing, so the open itself fails; the message carries the path and the system's
// reason, and the caption must still offer a start.
TEST_F(RecordingTest, FileThatCannotBeOpenedIsToldAndNothingStarts)
{
    capturePath = Path("no/such/folder/c.pcapng");
    Menu().CaptureItem->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Capture cannot start: " + capturePath + ": No such file or directory");
    EXPECT_EQ(Menu().CaptureItem->text(), "&Capture...");
    // Only the path is given; format and mode keep the defaults of TLogChoice.
    logChoice[0] = TLogChoice{Path("no/such/folder/one.log")};
    Menu().LogItem[0]->trigger();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].startsWith("Log of channel 1 cannot start: "));
    EXPECT_FALSE(rig.window->Recording().Recording());
}

// A link chosen in the dialog is resolved once, there: the question names the
// file it leads to, and the recording goes there only when the user agrees.
// A link the recording meets at the path itself is refused.
TEST_F(RecordingTest, AChosenLinkIsResolvedOnceWithTheTargetNamedAndOnlyOnYes)
{
    std::vector<QString> questions;
    bool answer = false;
    // The step holds the locals by reference, so it is good only for clicks made within this test.
    Menu().SetQuestionStep([&](const QString& question) {
        questions.push_back(question);
        return answer;
    });
    const QString target = Path("real.pcapng");
    capturePath = Path("chosen.pcapng");
    // The link points to a file that does not exist yet. That lets the test tell by the target's
    // mere existence whether a capture was started through the link.
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), capturePath.toLocal8Bit().constData()), 0);

    Menu().CaptureItem->trigger(); // "no"
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              capturePath + " is a symbolic link to " + target + ".\nWrite the capture into " + target + "?");
    EXPECT_FALSE(rig.window->Recording().Recording());
    // Answering no must not even create an empty target.
    EXPECT_FALSE(QFile::exists(target));

    answer = true;
    Menu().CaptureItem->trigger();
    EXPECT_TRUE(rig.window->Recording().Capturing());
    // This click stops the capture, so that the file is finished before the log below appends to
    // the same target.
    Menu().CaptureItem->trigger();
    EXPECT_TRUE(QFileInfo(target).isFile()) << "the capture went to the link's target";
    EXPECT_TRUE(QFileInfo(capturePath).isSymLink());

    // A log: the existing target's resolved path is named.
    logChoice[0] = TLogChoice{capturePath, TLogFormat::Raw, TRecordFile::TMode::Append};
    Menu().LogItem[0]->trigger();
    // One question for the refused start, one for the agreed start and one for this log: the click
    // that stopped the capture asked nothing.
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_TRUE(
        questions[2].endsWith("Write the log of channel 1 into " + QFileInfo(target).canonicalFilePath() + "?"))
        << questions[2].toStdString();
    EXPECT_TRUE(rig.window->Recording().Logging(1));
    Menu().LogItem[0]->trigger();
    EXPECT_TRUE(messages.empty());

    // Not chosen through the dialog: the recording itself refuses the link.
    EXPECT_EQ(rig.window->Recording().StartCapture(capturePath),
              "Capture cannot start: " + capturePath + ": it is a symbolic link, which is not followed");
}

// Plays a fixed series of events on two ports and compares the packets tshark reads back with it.
// Since the order of the packets is part of the comparison, events whose effect arrives later are
// waited for before the next one is raised.
TEST_F(RecordingTest, TsharkShowsBothChannelsEveryByteTheLineChangeAndBothBreaks)
{
    ASSERT_TRUE(TsharkAvailable()) << kTsharkMissing;
    rig.Connect(1);
    capturePath = Path("both.pcapng");
    Menu().CaptureItem->trigger();
    rig.Connect(2, 1); // COM2, after the capture started

    rig.Sim(1).Receive({0x41, 0x42, 0xFF});
    WaitReceived(1, 3);
    // A key typed into the input list is sent at once: 'x' is the 78 expected from COM2 below.
    QTest::keyClick(rig.Controls(2).InputList, 'x');
    // The first input is CTS, the second DSR.
    rig.Sim(1).SetInputs({true, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Port(1).CTS(); }, 5000));
    rig.Sim(2).ReceiveBreak();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Controls(2).BrkLed->LedFlash(); }, 5000));
    // The Pause key sends a break, here on channel 1, the other direction from the one just
    // received on channel 2.
    QTest::keyClick(rig.Controls(1).InputList, Qt::Key_Pause);
    rig.Sim(2).Receive({0x0D, 0x0A});
    WaitReceived(2, 2);
    Menu().CaptureItem->trigger();

    const auto rows = TsharkFields(capturePath, {"frame.interface_name", "frame.packet_flags_direction",
                                                 "rtacser.eventtype", "rtacser.cts", "data.data"});
    // Only the packets of the events above, in order: the connect of channel 2
    // adds its line states and the DTR/RTS it drives.
    std::vector<std::vector<std::string>> events;
    for (const auto& row : rows) {
        // Type 0x00 is a change of the line states. Such rows are kept for COM1 only; rfind from
        // position 0 gives 0 just when the name begins with COM1. A COM2 row with 0x04 stays, one
        // with 0x00 goes.
        if (row[2] != "0x00" || row[0].rfind("COM1", 0) == 0)
            events.push_back(row);
    }
    // The columns are interface, direction (1 received, 2 sent), event type, CTS and data. CTS is
    // the state at the time of the packet, so the break sent on COM1 carries 1 after the change,
    // while the COM2 rows stay at 0.
    const std::vector<std::vector<std::string>> expected = {
        {"COM1 /sim/com1", "0x00000001", "0x00", "0", ""}, // lines at the start
        {"COM1 /sim/com1", "0x00000001", "0x04", "0", "4142ff"},
        {"COM2 /sim/com2", "0x00000002", "0x03", "0", "78"},
        {"COM1 /sim/com1", "0x00000001", "0x00", "1", ""}, // CTS on
        {"COM2 /sim/com2", "0x00000001", "0x09", "0", ""}, // break received
        {"COM1 /sim/com1", "0x00000002", "0x09", "1", ""}, // break sent
        {"COM2 /sim/com2", "0x00000001", "0x04", "0", "0d0a"},
    };
    EXPECT_EQ(events, expected);

    // Both channels are interfaces of the file, with port and device.
    const auto names = TsharkFields(capturePath, {"frame.interface_id", "frame.interface_description"});
    // Every packet names its interface; the set folds the repeats into one entry for each
    // interface that has packets.
    std::set<std::string> interfaces;
    for (const auto& row : names)
        interfaces.insert(row[0] + " " + row[1]);
    // The ids are 0 and 2, not consecutive. Channel 2 was connected while the capture ran and
    // still appears with its port and device.
    EXPECT_EQ(interfaces,
              (std::set<std::string>{"0 channel 1: COM1 on /sim/com1", "2 channel 2: COM2 on /sim/com2"}));
}

// Channel 1 appends text to a file that has content, channel 2 writes raw bytes with Replace.
// Bytes go to both channels, so a byte in the wrong log would break one of the comparisons.
TEST_F(RecordingTest, LogsKeepTheirChannelInTheirFormatAndAppendOrReplace)
{
    rig.Connect(1);
    rig.Connect(2, 1);
    QFile old(Path("one.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier\n");
    old.close();
    logChoice[0] = TLogChoice{Path("one.log"), TLogFormat::Text, TRecordFile::TMode::Append};
    logChoice[1] = TLogChoice{Path("two.raw"), TLogFormat::Raw, TRecordFile::TMode::Replace};
    // The temporary QFile closes at the end of the statement and leaves an empty file for the log
    // to replace.
    QFile(Path("two.raw")).open(QIODevice::WriteOnly);
    Menu().LogItem[0]->trigger();
    Menu().LogItem[1]->trigger();

    rig.Sim(1).Receive({0x41, 0x0D});
    rig.Sim(2).Receive({0x00, 0xFF, 0x42});
    WaitReceived(1, 2);
    WaitReceived(2, 3);
    // Sent bytes belong in the text log as well: 'z' becomes the line TX 7A.
    QTest::keyClick(rig.Controls(1).InputList, 'z');
    rig.Sim(1).ReceiveBreak();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Controls(1).BrkLed->LedFlash(); }, 5000));
    // Both logs are stopped before they are read, so the comparison sees finished files.
    Menu().LogItem[0]->trigger();
    Menu().LogItem[1]->trigger();

    const QString stamp = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6})");
    // arg puts the stamp pattern in place of every %1. The bytes 41 0D are expected as "41 0D |
    // A.", the carriage return shown as a dot.
    const QRegularExpression text(
        QStringLiteral("^earlier\n%1 RX 41 0D \\| A\\.\n%1 TX 7A \\| z\n%1 RX BREAK\n$").arg(stamp));
    const QString one = ReadAll(Path("one.log"));
    EXPECT_TRUE(text.match(one).hasMatch()) << one.toStdString();
    // The length is given because the first byte is 0x00, which would otherwise end the string at
    // once.
    EXPECT_EQ(ReadAll(Path("two.raw")), QString::fromLatin1("\x00\xff\x42", 3));
}

// The states found at the start are not logged: the first expected line is the first change made
// after it.
TEST_F(RecordingTest, ATextLogStartedOnAnOpenPortTellsEachLineChangeFromTheStatesItFound)
{
    rig.Sim(1).SetInputs({true, true});
    rig.Connect(1);
    const ChannelControls& c = rig.Controls(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.CTSLED->LedCol() == clLime; }, 5000));
    // A click toggles, so only a button that is not yet down is clicked; both lines are then on
    // when the log starts.
    for (LatchButton* line : {c.RTSbtn, c.DTRbtn})
        if (!line->isChecked())
            line->click();
    ASSERT_TRUE(c.RTSbtn->isChecked() && c.DTRbtn->isChecked());
    logChoice[0] = TLogChoice{Path("lines.log"), TLogFormat::Text, TRecordFile::TMode::Replace};
    Menu().LogItem[0]->trigger();
    // Off, off, on, on: the nesting makes the order of the lines show which button each came from.
    c.RTSbtn->click();
    c.DTRbtn->click();
    c.DTRbtn->click();
    c.RTSbtn->click();
    // The inputs fall one at a time, each waited for, so that CTS off is surely logged before DSR
    // off.
    rig.Sim(1).SetInputs({false, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.CTSLED->LedCol() == clRed; }, 5000));
    rig.Sim(1).SetInputs({false, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.DSRLED->LedCol() == clRed; }, 5000));
    Menu().LogItem[0]->trigger();

    const QString stamp = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6})");
    const QRegularExpression text(
        QStringLiteral("^%1 RTS off\n%1 DTR off\n%1 DTR on\n%1 RTS on\n%1 CTS off\n%1 DSR off\n$").arg(stamp));
    const QString log = ReadAll(Path("lines.log"));
    EXPECT_TRUE(text.match(log).hasMatch()) << log.toStdString();
}

// A limit on the file size plays the full disk: the write fails with the system's "File too
// large". The capture must end with one message while the channel receives every byte.
TEST_F(RecordingTest, FullDiskStopsTheCaptureOnceAndTheChannelsGoOn)
{
    ASSERT_TRUE(TsharkAvailable()) << kTsharkMissing;
    rig.Connect(1);
    capturePath = Path("full.pcapng");
    ByteVector block(4000);
    // The cast keeps the low byte, so the block counts 0 to 255 over and over.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i);
    // 100 blocks of 4000 bytes are 400,000 bytes, far over the limit of 65,536. The data alone
    // passes it with block 17, at 68,000 bytes, so most blocks arrive after the capture has
    // failed.
    constexpr int kBlocks = 100;
    {
        // The limit lasts until the end of this scope; what follows runs without it.
        FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(full.Active());
        Menu().CaptureItem->trigger();
        for (int i = 0; i < kBlocks; ++i) {
            rig.Sim(1).Receive(block);
            WaitReceived(1, block.size() * static_cast<std::size_t>(i + 1));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
    }
    // The stop ended the writer thread: what it queued is all there is.
    ASSERT_TRUE(RunPostedEvents());
    // Just one message, although many more blocks came after the failed write.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Capture stopped: " + capturePath + ": File too large");
    EXPECT_EQ(Menu().CaptureItem->text(), "&Capture...");
    EXPECT_FALSE(rig.window->Recording().Capturing());

    // The channel has every byte, and goes on receiving.
    std::string all;
    for (int i = 0; i < kBlocks; ++i)
        all.append(block.begin(), block.end());
    // Compared inside EXPECT_TRUE, so a mismatch does not print 400,000 bytes.
    EXPECT_TRUE(Bytes(rig.Channel(1).Data().Received()) == all);
    rig.Sim(1).Receive({0x55});
    WaitReceived(1, all.size() + 1);
    EXPECT_TRUE(rig.Port(1).Connected());

    // The file holds whole packets only, each a piece of the stream in order.
    const auto rows = TsharkFields(capturePath, {"data.data"});
    ASSERT_FALSE(rows.empty());
    std::string captured;
    // Packets without data, such as the line states at the start, add an empty string here.
    for (const auto& row : rows)
        captured += row[0];
    std::string expected;
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : all) {
        // The cast comes first because a char of 0x80 or more can be negative and would index
        // before the table. 0xFF becomes "ff".
        expected.push_back(kHex[static_cast<std::uint8_t>(c) >> 4]);
        expected.push_back(kHex[static_cast<std::uint8_t>(c) & 0x0F]);
    }
    // Shorter than the whole stream and equal to its beginning: the capture was cut off, with no
    // byte lost or swapped before the cut.
    EXPECT_LT(captured.size(), expected.size());
    EXPECT_EQ(expected.compare(0, captured.size(), captured), 0);
}

TEST(LogDlgTest, OfferingTheLastChoiceAndGivingWhatTheUserSet)
{
    TLogDlg dialog(2);
    EXPECT_EQ(dialog.windowTitle(), "Log channel 2");
    // Without a file name there is nothing to accept.
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    EXPECT_TRUE(dialog.TextCheck->isChecked());
    EXPECT_TRUE(dialog.AppendCheck->isChecked());
    dialog.SetChoice({"/tmp/a.raw", TLogFormat::Raw, TRecordFile::TMode::Replace});
    EXPECT_TRUE(dialog.RawCheck->isChecked());
    EXPECT_TRUE(dialog.ReplaceCheck->isChecked());
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    // The spaces around the path must not reach the choice.
    dialog.FileEdit->setText("  /tmp/b.log ");
    dialog.TextCheck->click();
    dialog.AppendCheck->click();
    const TLogChoice choice = dialog.Choice();
    EXPECT_EQ(choice.Path, "/tmp/b.log");
    EXPECT_EQ(choice.Format, TLogFormat::Text);
    EXPECT_EQ(choice.Mode, TRecordFile::TMode::Append);
    dialog.FileEdit->clear();
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
}

} // namespace
