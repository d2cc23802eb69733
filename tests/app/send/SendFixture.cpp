/*
 * Brings the window up connected to the pseudo-terminal and lets a test compare what the channel
 * recorded as sent with what reached the far end. The order in SetUp matters: the INI file naming
 * the slave as COM1 is on disk before the ports are attached, and the port is connected before a
 * test gets control. The hooks and steps write into the fixture through this, so TearDown puts the
 * earlier hooks back. Waiting is done by running the Qt event loop on the test's own thread, where
 * the window works too.
 */
#include "tests/app/send/SendFixture.h"

#include "app/controls/ErrorReport.h"
#include "app/controls/LatchButton.h"
#include "kit/Korvanemisc.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Beep.h"
#include "tests/app/ChannelRig.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <poll.h>
#include <unistd.h>

void SendFixture::SetUp()
{
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE(dir.isValid());
    // Installed before the window is built, so that errors raised while it starts are recorded as
    // well.
    previousErrorReport_ = SetErrorReportHook([this](const QString& message) { errors.push_back(message); });
    previousBeep_ = SetBeepHook([this] { ++beeps; });
    window = std::make_unique<TTermMain>();
    window->SetCommandLine({});
    ports = std::make_unique<TSerForm>();
    const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
    window->IniEditor().SetFileName(ini);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Ports]\nCOM1=" + QByteArray::fromStdString(pty.SlavePath()) + "\n");
    // Closing flushes the buffered line to disk before AttachPorts below.
    file.close();
    window->AttachPorts(*ports);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->repaint();
    ChannelRig::Choose(Channel().Controls().PortCombo, 0);
    Channel().Controls().ComPortBtn->click();
    ASSERT_TRUE(ports->ComPort1.Connected());
    // These steps read the members when they are called, so a test may change chosenFiles or
    // pacing after SetUp.
    Menu().SetFileStep([this](const QString&, bool) { return chosenFiles; });
    Menu().SetPacingStep([this](const QString&) { return pacing; });
    Menu().SetMessageStep([this](const QString& message) { messages.push_back(message); });
    Channel().Sender().OnEnded = [this](const TChannelSender::TEnded& end) { ended = end; };
}

void SendFixture::TearDown()
{
    // The hooks are put back last, so an error or beep during destruction still reaches this
    // fixture.
    ports.reset();
    window.reset();
    SetBeepHook(previousBeep_);
    SetErrorReportHook(previousErrorReport_);
}

LineDisplay* SendFixture::Field()
{
    return Channel().Controls().InputList;
}

std::string SendFixture::Transmitted()
{
    std::string text;
    Channel().Data().Transmitted().ForEachBlock([&](const std::uint8_t* bytes, std::size_t count) {
        text.append(reinterpret_cast<const char*>(bytes), count);
    });
    return text;
}

QString SendFixture::WriteFile(const QString& name, const std::vector<std::uint8_t>& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

std::vector<std::uint8_t> SendFixture::ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one to the caller.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

std::vector<SendFixture::Arrival> SendFixture::ReadFarEnd(std::size_t count, int timeoutMs)
{
    std::vector<Arrival> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        struct pollfd p {
            pty.Master(), POLLIN, 0
        };
        // Waits at most 1 ms, so the window soon gets its next turn to send.
        if (::poll(&p, 1, 1) <= 0)
            continue;
        std::uint8_t chunk[4096];
        // Takes whatever is there, so the result can be longer than count; on an error n is
        // negative and nothing is added. The bytes of one chunk share one arrival time.
        const ssize_t n = ::read(pty.Master(), chunk, sizeof chunk);
        const auto now = std::chrono::steady_clock::now();
        for (ssize_t i = 0; i < n; ++i)
            got.push_back({chunk[i], now});
    }
    return got;
}

std::vector<std::uint8_t> SendFixture::BytesOf(const std::vector<Arrival>& arrivals)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(arrivals.size());
    for (const Arrival& each : arrivals)
        bytes.push_back(each.byte);
    return bytes;
}

bool SendFixture::WaitEnded(int timeoutMs)
{
    // Does not clear ended: a value left by an earlier job ends the wait at once.
    return RunEventLoopUntil([this] { return ended.has_value(); }, timeoutMs);
}
