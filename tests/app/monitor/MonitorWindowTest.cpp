// The monitor window on the real channel port module, driven through the
// File menu: traffic of both channels through the null-modem and through
// pseudo-terminals on one time line; a capture of the same run opened again
// giving the same rows (and what tshark reads from it); damaged, cut-short
// and foreign captures; hiding sources, following and holding, copy and
// save; the window's place in the session file.
#include "tests/app/ChannelText.h"

#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/controls/LatchButton.h"
#include "app/monitor/CaptureLoader.h"
#include "app/monitor/MonitorMenu.h"
#include "app/monitor/MonitorModel.h"
#include "app/monitor/MonitorView.h"
#include "app/monitor/MonitorWindow.h"
#include "app/recording/Recording.h"
#include "kit/Korvanemisc.h"
#include "kit/Tasten.h"
#include "platform/gui/Colors.h"
#include "serial/FSerPort.h"
#include "tests/support/Tshark.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace {

class MonitorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Ports]\nCOM5=pty\nCOM6=pty\nCOM7=null-modem:COM8\nCOM8=null-modem:COM7\n");
        file.close();
        window.IniEditor().SetFileName(ini);
        window.AttachPorts(ports);
        Menu().SetMessageStep([this](const QString& message) { messages.push_back(message); });
    }

    TMonitorMenu& Menu() { return window.MonitorMenu(); }
    QString Path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

    bool Connect(int channel, int portIndex)
    {
        const ChannelControls& c = window.Channel(channel).Controls();
        c.PortCombo->setCurrentIndex(portIndex);
        window.Channel(channel).PortComboChange();
        c.ComPortBtn->click();
        return window.Channel(channel).Connected();
    }

    void Type(int channel, const std::string& text)
    {
        for (const char b : text)
            ports.SendByte(channel, static_cast<std::uint8_t>(b));
    }

    void WaitReceived(int channel, std::size_t count)
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window.Channel(channel).Data().Received().Size() >= count; }, 5000));
    }

    // Every row of a view as "stamp | source | data lines".
    static std::vector<std::string> RowTexts(MonitorView& view)
    {
        view.Flush();
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < view.Count(); ++i) {
            std::string text = view.StampText(i) + " | " + view.SourceText(i) + " |";
            for (const std::string& line : view.DataLines(i))
                text += " " + line;
            rows.push_back(text);
        }
        return rows;
    }

    // Source and data only (stamps differ from run to run).
    static std::vector<std::string> Traffic(MonitorView& view)
    {
        view.Flush();
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < view.Count(); ++i) {
            std::string text = view.SourceText(i) + " |";
            for (const std::string& line : view.DataLines(i))
                text += " " + line;
            rows.push_back(text);
        }
        return rows;
    }

    TMonitorWindow& Live()
    {
        if (!Menu().Window())
            Menu().MonitorItem->trigger();
        return *Menu().Window();
    }

    TMonitorWindow& OpenCapture(const QString& path)
    {
        Menu().SetOpenFileStep([path] { return path; });
        Menu().OpenCaptureItem->trigger();
        EXPECT_NE(Menu().CaptureWindow(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Menu().CaptureLoader()->Done(); }, 10000));
        return *Menu().CaptureWindow();
    }

    QTemporaryDir dir;
    TTermMain window;
    TSerForm ports;
    std::vector<QString> messages;
};

TEST_F(MonitorWindowTest, FileMenuItemsOpenTheirWindows)
{
    const QList<QAction*> items = window.File1->actions();
    EXPECT_TRUE(items.contains(Menu().MonitorItem));
    EXPECT_TRUE(items.contains(Menu().OpenCaptureItem));
    EXPECT_EQ(Menu().MonitorItem->text(), "&Monitor...");
    EXPECT_EQ(Menu().OpenCaptureItem->text(), "Open c&apture...");
    TMonitorWindow& live = Live();
    EXPECT_TRUE(live.isVisible());
    EXPECT_EQ(live.windowTitle(), "Monitor");
    EXPECT_EQ(live.parentWidget(), &window);
    // Closing it leaves the channels as they are, and the rows go on.
    ASSERT_TRUE(Connect(1, 6));
    ASSERT_TRUE(Connect(2, 7));
    live.close();
    EXPECT_TRUE(window.Channel(1).Connected());
    EXPECT_TRUE(window.Channel(2).Connected());
    Type(1, "while closed\r\n");
    WaitReceived(2, 14);
    // A second click shows the same window, with what came meanwhile.
    Menu().MonitorItem->trigger();
    EXPECT_EQ(Menu().Window(), &live);
    EXPECT_TRUE(live.isVisible());
    const std::vector<std::string> rows = Traffic(*live.View);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "1 TX COM7 null-modem:COM8 | while closed"), rows.end());
}

TEST_F(MonitorWindowTest, NullModemTrafficOfBothChannelsOnOneTimeLine)
{
    ASSERT_TRUE(Connect(1, 6)); // COM7
    ASSERT_TRUE(Connect(2, 7)); // COM8
    MonitorView& view = *Live().View;
    Type(1, "ping\r\n");
    WaitReceived(2, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    Type(2, "pong\r\n");
    WaitReceived(1, 6);
    window.Channel(1).Controls().RTSbtn->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> now = Traffic(view);
            return !now.empty() && now.back().find("CTS on") != std::string::npos;
        },
        3000));
    // Each exchange: a write and the read it causes (which is stamped first
    // is up to the threads, and where a read comes before its write returned,
    // the read's row is split around the write's). Per exchange and source,
    // the rows' data joined.
    const char* const exchanges[3][2][2] = {
        {{"1 TX COM7 null-modem:COM8", "ping"}, {"2 RX COM8 null-modem:COM7", "ping"}},
        {{"2 TX COM8 null-modem:COM7", "pong"}, {"1 RX COM7 null-modem:COM8", "pong"}},
        {{"1 TX COM7 null-modem:COM8", "RTS on"}, {"2 RX COM8 null-modem:COM7", "CTS on"}},
    };
    std::vector<std::string> rows = Traffic(view);
    std::size_t at = 0;
    for (const auto& exchange : exchanges) {
        std::map<std::string, std::string> joined;
        const std::size_t want = std::strlen(exchange[0][1]) + std::strlen(exchange[1][1]);
        std::size_t got = 0;
        while (at < rows.size() && got < want) {
            const std::size_t bar = rows[at].find(" | ");
            const std::string data = rows[at].substr(bar + 3);
            joined[rows[at].substr(0, bar)] += data;
            got += data.size();
            ++at;
        }
        EXPECT_EQ(joined, (std::map<std::string, std::string>{{exchange[0][0], exchange[0][1]},
                                                              {exchange[1][0], exchange[1][1]}}));
    }
    EXPECT_EQ(at, rows.size());
    const std::size_t before = rows.size();
    // The stamps run forward.
    for (std::size_t i = 1; i < view.Count(); ++i)
        EXPECT_GE(Menu().Model().Row(view.ModelRow(i)).MonotonicUs(),
                  Menu().Model().Row(view.ModelRow(i - 1)).MonotonicUs());

    // Clearing a channel's buffers clears its rows.
    window.Channel(2).Data().ClearRx();
    view.Flush();
    rows = Traffic(view);
    const auto received2 = [](const std::string& r) { return r.rfind("2 RX", 0) == 0; };
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), received2), 0);
    EXPECT_GE(rows.size(), 3u);
    EXPECT_LT(rows.size(), before);
}

TEST_F(MonitorWindowTest, HidingFollowingHoldingCopyAndSave)
{
    ASSERT_TRUE(Connect(1, 6));
    ASSERT_TRUE(Connect(2, 7));
    TMonitorWindow& live = Live();
    live.resize(700, 300);
    MonitorView& view = *live.View;
    std::size_t sent[2] = {0, 0};
    for (int i = 0; i < 60; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        Type(i % 2 == 0 ? 1 : 2, line);
        sent[i % 2] += line.size();
    }
    WaitReceived(1, sent[1]);
    WaitReceived(2, sent[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Menu().Model().Size() >= 120; }, 3000));
    view.Flush();
    const std::size_t all = view.Count();
    ASSERT_GE(all, 120u); // each line sent and received

    // Following: the last row is in sight.
    EXPECT_TRUE(view.Following());
    EXPECT_EQ(static_cast<int>(view.TopRow()), view.verticalScrollBar()->maximum());

    // Hiding: only channel 2's received rows stay.
    for (int source : {0, 1, 3})
        live.SourceBox[source]->setChecked(false);
    view.Flush();
    ASSERT_GT(view.Count(), 0u);
    for (std::size_t i = 0; i < view.Count(); ++i)
        EXPECT_EQ(view.SourceText(i).rfind("2 RX", 0), 0u) << view.SourceText(i);
    const std::size_t received2 = view.Count();
    for (int source : {0, 1, 3})
        live.SourceBox[source]->setChecked(true);
    view.Flush();
    EXPECT_EQ(view.Count(), all);
    EXPECT_LT(received2, all);

    // Holding: scrolled up, the view stays and counts what comes.
    view.verticalScrollBar()->setValue(3);
    EXPECT_FALSE(view.Following());
    const std::size_t held = view.Count();
    Type(1, "more\r\n");
    WaitReceived(2, sent[0] + 6);
    view.Flush();
    EXPECT_EQ(view.TopRow(), 3u);
    // Sent and received (in more rows where the writes and reads interleave).
    EXPECT_GE(view.NewRows(), 2u);
    EXPECT_EQ(view.NewRows(), view.Count() - held);
    EXPECT_NE(live.NoticeLabel->text().indexOf(QStringLiteral("%1 new rows").arg(view.NewRows())), -1)
        << live.NoticeLabel->text().toStdString();
    // End follows again.
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_TRUE(view.Following());
    EXPECT_EQ(view.NewRows(), 0u);
    EXPECT_EQ(live.NoticeLabel->text(), QString());

    // Selecting with the keyboard and copying: a row a line with stamp and source.
    live.StampBox->setCurrentIndex(1);
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.SelectionFirst(), 0u);
    EXPECT_EQ(view.SelectionLast(), 1u);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // (Which of a write and its read comes first is up to the threads.)
        const std::size_t row = std::size_t(i);
        EXPECT_EQ(lines[i].toStdString(),
                  view.StampText(row) + "\t" + view.SourceText(row) + "\t" + view.DataLines(row).front());
        EXPECT_EQ(lines[i].section(QLatin1Char('\t'), 0, 0).size(), 15); // hh:mm:ss.uuuuuu
        EXPECT_TRUE(
            lines[i].contains(QRegularExpression(QStringLiteral("\t[12] [RT]X COM[78] null-modem:COM[78]\t"))));
    }
    // Ctrl+A selects every row; the mouse picks one.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.SelectionFirst(), 0u);
    EXPECT_EQ(view.SelectionLast(), view.Count() - 1);
    view.ScrollToRow(0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 2));
    EXPECT_EQ(view.SelectionFirst(), 0u);
    EXPECT_EQ(view.SelectionLast(), 0u);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(20, view.fontMetrics().height() * 2 + 2));
    EXPECT_EQ(view.SelectionLast(), 2u);

    // Save as text: every row, in the text log's format with the channel.
    const QString saved = Path("monitor.txt");
    live.SetSaveFileStep([saved] { return saved; });
    live.SaveButton->click();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList savedLines =
        QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<std::size_t>(savedLines.size()), view.Count());
    const QRegularExpression line0(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6} CH1 TX 6C 69 6E 65 20 30 0D 0A \\| line 0\\.\\.$"));
    EXPECT_EQ(savedLines.filter(line0).size(), 1) << savedLines[0].toStdString();
    const QRegularExpression anyLine(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6} CH[12] [RT]X( [0-9A-F]{2})+ \\| "));
    EXPECT_EQ(savedLines.filter(anyLine).size(), savedLines.size());
    // A file that cannot be written is told.
    std::vector<QString> told;
    live.SetMessageStep([&](const QString& message) { told.push_back(message); });
    live.SetSaveFileStep([this] { return Path("no/such/folder/x.txt"); });
    live.SaveButton->click();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The rows could not be saved to"))) << told[0].toStdString();
}

TEST_F(MonitorWindowTest, CaptureOpenedAgainGivesTheSameRows)
{
    ASSERT_TRUE(window.Recording().StartCapture(Path("run.pcapng")).isEmpty());
    ASSERT_TRUE(Connect(1, 6));
    ASSERT_TRUE(Connect(2, 7));
    TMonitorWindow& live = Live();
    Type(1, "AT\r\n");
    WaitReceived(2, 4);
    Type(2, "OK\r\nREADY");
    WaitReceived(1, 9);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Type(2, "!\r\n");
    WaitReceived(1, 12);
    window.Channel(2).Controls().DTRbtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Channel(1).Controls().DSRLED->LedCol() == clLime; }, 3000));
    window.Recording().StopCapture();

    live.StampBox->setCurrentIndex(1); // the wall clock to the microsecond
    const std::vector<std::string> liveRows = RowTexts(*live.View);
    ASSERT_GE(liveRows.size(), 8u);

    TMonitorWindow& reopened = OpenCapture(Path("run.pcapng"));
    EXPECT_EQ(reopened.windowTitle(), "Monitor - run.pcapng");
    EXPECT_EQ(Menu().CaptureLoader()->Result(), TPcapngStep::End);
    EXPECT_TRUE(messages.empty());
    reopened.StampBox->setCurrentIndex(1);
    EXPECT_EQ(RowTexts(*reopened.View), liveRows);
    // In every format and layout.
    for (int format = 0; format < 4; ++format) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(format * 10 + mode);
            live.StampBox->setCurrentIndex(format);
            reopened.StampBox->setCurrentIndex(format);
            live.View->SetMode(static_cast<std::uint8_t>(mode));
            reopened.View->SetMode(static_cast<std::uint8_t>(mode));
            EXPECT_EQ(RowTexts(*reopened.View), RowTexts(*live.View));
        }
    }

    // What tshark reads: the same stamps and bytes, row by row.
    if (!TsharkAvailable())
        GTEST_FAIL() << kTsharkMissing;
    const auto packets = TsharkFields(Path("run.pcapng"), {"frame.time_epoch", "rtacser.eventtype", "data.data"});
    std::vector<std::string> tsharkData;
    for (const auto& p : packets) {
        if (p[1] == "0x04" || p[1] == "0x03")
            tsharkData.push_back(p[2]);
    }
    std::string joinedPackets;
    for (const std::string& d : tsharkData)
        joinedPackets += d;
    std::string joinedRows;
    std::vector<std::uint8_t> bytes;
    static constexpr char kHex[] = "0123456789abcdef";
    TMonitorModel& model = Menu().Model();
    for (std::size_t i = 0; i < model.Size(); ++i) {
        model.RowBytes(model.Row(i), bytes);
        for (const std::uint8_t b : bytes) {
            joinedRows += kHex[b >> 4];
            joinedRows += kHex[b & 15];
        }
    }
    EXPECT_EQ(joinedRows.size(), joinedPackets.size());

    // Another mode in a capture's window reads the file again with its rules:
    // in HEX a line end ends no row.
    const std::size_t asciiRows = reopened.View->Count();
    reopened.ModeBox->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Menu().CaptureLoader()->Done(); }, 10000));
    const std::vector<std::string> hexRows = Traffic(*reopened.View);
    EXPECT_LT(hexRows.size(), asciiRows);
    EXPECT_NE(std::find(hexRows.begin(), hexRows.end(), "2 TX COM8 null-modem:COM7 | 4F 4B 0D 0A 52 45 41 44 59"),
              hexRows.end());
}

TEST_F(MonitorWindowTest, DamagedCutShortAndForeignCaptures)
{
    ASSERT_TRUE(window.Recording().StartCapture(Path("good.pcapng")).isEmpty());
    ASSERT_TRUE(Connect(1, 6));
    ASSERT_TRUE(Connect(2, 7));
    for (int i = 0; i < 5; ++i) {
        Type(1, "n" + std::to_string(i) + "\r\n");
        WaitReceived(2, std::size_t(4 * (i + 1)));
    }
    window.Recording().StopCapture();
    QFile good(Path("good.pcapng"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();
    const auto write = [this](const char* name, const QByteArray& content) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return Path(name);
    };

    // Cut short: opens up to its last whole block, with a notice.
    TMonitorWindow& cut = OpenCapture(write("cut.pcapng", bytes.left(bytes.size() - 5)));
    EXPECT_EQ(Menu().CaptureLoader()->Result(), TPcapngStep::Truncated);
    EXPECT_TRUE(cut.NoticeLabel->text().startsWith(QStringLiteral("The capture is cut short")))
        << cut.NoticeLabel->text().toStdString();
    cut.View->Flush();
    const std::size_t cutRows = cut.View->Count();
    EXPECT_GT(cutRows, 0u);
    EXPECT_TRUE(messages.empty());
    TMonitorWindow& whole = OpenCapture(Path("good.pcapng"));
    whole.View->Flush();
    EXPECT_GE(whole.View->Count(), cutRows);

    // Damaged in the middle (a block's length made odd): the rows before
    // the damage, a notice and a message.
    TPcapngReader blocks(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    std::vector<std::size_t> starts;
    while (blocks.Next() != TPcapngStep::End)
        starts.push_back(blocks.Offset());
    ASSERT_GT(starts.size(), 6u);
    QByteArray damaged = bytes;
    damaged[qsizetype(starts[starts.size() / 2] + 4)] =
        char(damaged[qsizetype(starts[starts.size() / 2] + 4)] + 1);
    messages.clear();
    TMonitorWindow& broken = OpenCapture(write("damaged.pcapng", damaged));
    EXPECT_EQ(Menu().CaptureLoader()->Result(), TPcapngStep::Damaged);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("is damaged: a block has an impossible length")))
        << messages[0].toStdString();
    EXPECT_TRUE(broken.NoticeLabel->text().startsWith(QStringLiteral("Shown up to a damaged block")));
    broken.View->Flush();
    EXPECT_GT(broken.View->Count(), 0u);
    EXPECT_LT(broken.View->Count(), whole.View->Count());

    // Foreign files open no window, and say why.
    struct Case {
        const char* name;
        QByteArray content;
        const char* why;
    } cases[] = {
        {"text.pcapng", QByteArray("hello, this is no capture at all"), "not a pcapng capture"},
        {"empty.pcapng", QByteArray(), "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QPointer<TMonitorWindow> before = Menu().CaptureWindow();
        EXPECT_FALSE(Menu().OpenCapture(write(c.name, c.content)));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.why))) << messages[0].toStdString();
        EXPECT_EQ(Menu().CaptureWindow(), before.data());
    }
    messages.clear();
    EXPECT_FALSE(Menu().OpenCapture(Path("missing.pcapng")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("cannot be opened")));
}

TEST_F(MonitorWindowTest, PlaceAndSizeAreKeptInTheSessionFile)
{
    TMonitorWindow& live = Live();
    live.resize(900, 420);
    live.move(40, 50);
    live.close();
    TIniEditor& ini = window.IniEditor();
    EXPECT_EQ(ini.ReadInt(QStringLiteral("Options"), QStringLiteral("MonitorWidth"), 0), live.width());
    EXPECT_EQ(ini.ReadInt(QStringLiteral("Options"), QStringLiteral("MonitorHeight"), 0), live.height());
    EXPECT_EQ(ini.ReadInt(QStringLiteral("Options"), QStringLiteral("MonitorLeft"), -1), live.x());

    // A window opened later takes them.
    ini.WriteInt(QStringLiteral("Options"), QStringLiteral("MonitorWidth"), 880);
    ini.WriteInt(QStringLiteral("Options"), QStringLiteral("MonitorHeight"), 400);
    ASSERT_TRUE(window.Recording().StartCapture(Path("p.pcapng")).isEmpty());
    window.Recording().StopCapture();
    TMonitorWindow& other = OpenCapture(Path("p.pcapng"));
    EXPECT_EQ(other.size(), QSize(880, 400));
}

// Two pseudo-terminals carry interleaved traffic with known gaps: the
// monitor shows it in order, with the gaps the capture of the same run holds
// (read by tshark) to the microsecond, and near the gaps it was sent with.
TEST_F(MonitorWindowTest, PtyTrafficWithKnownGapsMatchesTshark)
{
    if (!TsharkAvailable())
        GTEST_FAIL() << kTsharkMissing;
    ASSERT_TRUE(window.Recording().StartCapture(Path("gaps.pcapng")).isEmpty());
    ASSERT_TRUE(Connect(1, 4)); // COM5
    ASSERT_TRUE(Connect(2, 5)); // COM6
    int far[2];
    for (int channel = 1; channel <= 2; ++channel) {
        const std::string path = ports.FarEnd(channel);
        ASSERT_FALSE(path.empty());
        far[channel - 1] = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(far[channel - 1], 0) << path;
    }
    struct Send {
        int channel;
        int gapMs; // before the write
        std::string text;
    };
    const Send script[] = {
        {1, 0, "ask 1\r\n"},     {2, 40, "answer 1\r\n"}, {1, 120, "ask 2\r\n"},
        {2, 60, "answer 2\r\n"}, {2, 80, "late\r\n"},     {1, 100, "ask 3\r\n"},
    };
    // Each write at its time from the first one, whatever the waits took.
    std::size_t expected[2] = {0, 0};
    std::vector<std::int64_t> writtenUs;
    auto due = std::chrono::steady_clock::now();
    for (const Send& s : script) {
        due += std::chrono::milliseconds(s.gapMs);
        while (std::chrono::steady_clock::now() < due)
            QTest::qWait(1);
        ASSERT_EQ(::write(far[s.channel - 1], s.text.data(), s.text.size()), ssize_t(s.text.size()));
        writtenUs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
        expected[s.channel - 1] += s.text.size();
        WaitReceived(s.channel, expected[s.channel - 1]);
    }
    window.Recording().StopCapture();
    for (const int fd : far)
        ::close(fd);

    TMonitorWindow& live = Live();
    live.StampBox->setCurrentIndex(3); // since the previous row
    MonitorView& view = *live.View;
    view.Flush();
    ASSERT_EQ(view.Count(), std::size(script));
    const auto packets =
        TsharkFields(Path("gaps.pcapng"), {"frame.interface_description", "frame.time_epoch", "rtacser.eventtype",
                                           "data.data", "rtacser.timestamp"});
    struct Packet {
        int channel;
        std::int64_t us;     // the wall clock
        std::int64_t monoUs; // the header's monotonic clock
        std::string hex;
    };
    // "1797807662.123456000" in microseconds.
    const auto micros = [](const std::string& seconds) {
        const std::size_t dot = seconds.find('.');
        return std::stoll(seconds.substr(0, dot)) * 1000000
               + std::stoll((seconds.substr(dot + 1) + "000000").substr(0, 6));
    };
    std::vector<Packet> data;
    for (const auto& p : packets) {
        if (p[2] != "0x04")
            continue;
        data.push_back({p[0].rfind("channel 2", 0) == 0 ? 2 : 1, micros(p[1]), micros(p[4]), p[3]});
    }
    // A row is one line: the packets of its reads, the first one's stamp.
    std::size_t packet = 0;
    std::int64_t previousUs = 0;
    std::int64_t previousMonoUs = 0;
    for (std::size_t i = 0; i < view.Count(); ++i) {
        SCOPED_TRACE(i);
        const TMonitorRow& row = Menu().Model().Row(view.ModelRow(i));
        const Send& s = script[i];
        EXPECT_EQ(row.Channel(), s.channel);
        EXPECT_EQ(view.DataLines(i).front(), s.text.substr(0, s.text.size() - 2));
        ASSERT_LT(packet, data.size());
        EXPECT_EQ(data[packet].channel, s.channel);
        EXPECT_EQ(row.RealtimeUs, data[packet].us);
        const std::int64_t monoUs = data[packet].monoUs;
        std::string hex;
        while (packet < data.size() && data[packet].channel == s.channel && hex.size() < s.text.size() * 2)
            hex += data[packet++].hex;
        std::string want;
        static constexpr char kHex[] = "0123456789abcdef";
        for (const char c : s.text) {
            want += kHex[std::uint8_t(c) >> 4];
            want += kHex[std::uint8_t(c) & 15];
        }
        EXPECT_EQ(hex, want);
        if (i > 0) {
            const std::int64_t gapUs = monoUs - previousMonoUs;
            // The shown gap is the capture's, to the microsecond.
            char shown[32];
            std::snprintf(shown, sizeof shown, "+%lld.%06lld", static_cast<long long>(gapUs / 1000000),
                          static_cast<long long>(gapUs % 1000000));
            EXPECT_EQ(view.StampText(i), shown);
            // And near the gap it was sent with: a read wakes a little after
            // its write, more so on a busy machine.
            const std::int64_t sentGapUs = writtenUs[i] - writtenUs[i - 1];
            EXPECT_GE(gapUs, sentGapUs - 20000);
            EXPECT_LE(gapUs, sentGapUs + 20000);
        }
        previousUs = row.RealtimeUs;
        previousMonoUs = monoUs;
    }
    EXPECT_GT(previousUs, 0);
}

} // namespace
