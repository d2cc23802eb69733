// Pasting under a real X server (Xvfb, which the test starts on a display of
// its own, without TCP): the middle mouse button in a transmit field sends
// the X selection, Shift+Insert and "Paste" the clipboard. The window runs in
// a child of this program (the same tests, with the xcb platform), since the
// platform is chosen before the application exists.
#include "tests/app/send/SendFixture.h"

#include "tests/support/Waits.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Set only in the child's environment; where it is missing the windowed test skips itself, so a
// plain run of all tests needs no xcb platform.
constexpr const char* kUnderX = "ZANDREL_UNDER_XVFB";

// An X server on a free display, ended with the object.
class TXvfb {
public:
    TXvfb()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        // Made before the fork, so the child only passes on a buffer that already exists.
        const std::string fd = std::to_string(ends[1]);
        pid_ = ::fork();
        // The child keeps the pipe's write end open across execlp, because Xvfb writes its display
        // number to that descriptor.
        if (pid_ == 0) {
            ::close(ends[0]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        std::string number;
        char c = 0;
        // Blocks until Xvfb reports its display: "99" and a newline give ":99". If Xvfb cannot be
        // run, the child exits and the read meets the end of the pipe. That works only because the
        // parent has closed its own copy of the write end.
        while (pid_ > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~TXvfb()
    {
        // pid_ is still -1 when the pipe or the fork failed, and kill(-1) would signal every
        // process this user may signal.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // A copy would signal and wait for the same process a second time.
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(SelectionPasteTest, UnderXTheMiddleButtonSendsTheSelection)
{
    // Declared before the QProcess, so the server outlives the client that is connected to it.
    const TXvfb xvfb;
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb.Display()));
    environment.insert(QString::fromLatin1(kUnderX), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names only the other suite; without it the child would run this test too and
    // start children without end.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SelectionPasteUnderX.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0, so the exit code alone does not prove that the paste ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] SelectionPasteUnderX.PastesThroughTheWindow")))
        << output.toStdString();
}

class SelectionPasteUnderX : public SendFixture {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kUnderX))
            GTEST_SKIP() << "runs in the child that SelectionPasteTest starts under Xvfb";
        SendFixture::SetUp();
    }

    std::string FarEnd(std::size_t count)
    {
        // Gives up after 10 s and returns what came, so a missing paste fails the comparison
        // instead of hanging.
        const std::vector<std::uint8_t> bytes = BytesOf(ReadFarEnd(count, 10000));
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(SelectionPasteUnderX, PastesThroughTheWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    clipboard->setText(QStringLiteral("sel 1\nsel 2"), QClipboard::Selection);
    clipboard->setText(QStringLiteral("clip"), QClipboard::Clipboard);
    // The event loop runs until the selection reads back, before the click asks for it.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return clipboard->text(QClipboard::Selection) == QStringLiteral("sel 1\nsel 2"); }));
    QTest::mouseClick(Field()->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    // 12 bytes: two lines of 5 and the CR LF that replaces the single LF.
    EXPECT_EQ(FarEnd(12), "sel 1\r\nsel 2");
    QTest::keyClick(Field(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(FarEnd(4), "clip");
    Menu().PasteItemClick(1);
    EXPECT_EQ(FarEnd(4), "clip");
    // The channel's own record must hold the three pastes in order, 12 + 4 + 4 bytes and nothing
    // more.
    EXPECT_EQ(Transmitted(), "sel 1\r\nsel 2clipclip");
    EXPECT_TRUE(messages.empty());
}

} // namespace
