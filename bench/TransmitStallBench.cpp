// How the window answers while its sends wait: a channel connected to a
// pseudo-terminal whose far end reads nothing, so the line fills up and the
// typed bytes wait in the channel's transmit queue.
//
// TransmitStall: 30,000 keys are typed into channel 1's transmit field
// (key events sent to the field, as the keyboard would), then the event loop
// runs for 500 ms while the bytes wait, then the far end reads everything.
// Counters:
//   waiting         bytes waiting when the typing ended
//   key_med_ms, key_max_ms    time the window took to handle one key while
//                   bytes waited (draw, record, queue)
//   post_med_ms, post_max_ms  delay of events posted every 10 ms from another
//                   thread while the bytes waited
// What the far end reads must be what was typed, in order; anything else is
// reported as FAIL on stderr and makes the program exit with 1.
#include "app/ChannelPanel.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "bench/BenchmarkMain.h"
#include "bench/FloodSupport.h"
#include "kit/Korvane.h"
#include "kit/Korvanemisc.h"
#include "platform/display/LineDisplay.h"
#include "serial/FSerPort.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <thread>

namespace {

using namespace flood;

constexpr int kKeys = 30000;
constexpr int kProbeMs = 10;
constexpr int kStallMs = 500;

bool gFailed = false;

void TypeKey(QWidget* field, char c)
{
    const QString text(QLatin1Char{c});
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &up);
}

void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reads the master until count bytes came or 10 s passed, while the window
// runs its event loop (it writes what waits on its retry timer).
std::string ReadFarEnd(int master, std::size_t count)
{
    std::string got;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (got.size() < count && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        struct pollfd p {master, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n > 0)
            got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

void TransmitStall(benchmark::State& state)
{
    TPseudoTerminal pty;
    QTemporaryDir dir;
    if (!pty.Ok() || !dir.isValid()) {
        state.SkipWithError("no pseudo-terminal or temporary folder");
        gFailed = true;
        return;
    }
    TTermMain window;
    TSerForm ports;
    const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
    window.IniEditor().SetFileName(ini);
    QFile file(ini);
    if (file.open(QIODevice::WriteOnly))
        file.write("[Ports]\nCOM1=" + QByteArray::fromStdString(pty.Slave()) + "\n");
    file.close();
    window.AttachPorts(ports);
    window.show();
    RunEventLoopFor(100);   // the first paint applies the session
    const ChannelControls& c = window.Channel(1).Controls();
    c.PortCombo->setCurrentIndex(0);
    emit c.PortCombo->activated(0);
    c.ComPortBtn->click();
    if (!ports.ComPort1.Connected()) {
        state.SkipWithError("channel 1 did not connect");
        gFailed = true;
        return;
    }

    std::vector<double> keys;
    std::vector<double> posts;
    std::size_t waiting = 0;
    std::string typed;
    for (auto _ : state) {
        typed.clear();
        for (int i = 0; i < kKeys; ++i) {
            const char ch = static_cast<char>('a' + i % 26);
            const bool stalled = ports.SendWaiting(1) > 0;
            const Clock::time_point start = Clock::now();
            TypeKey(c.InputList, ch);
            if (stalled)
                keys.push_back(Milliseconds(Clock::now() - start));
            typed += ch;
        }
        waiting = ports.SendWaiting(1);
        std::atomic<bool> stop{false};
        std::thread probe([&] {
            while (!stop) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    &window, [&posts, sent] { posts.push_back(Milliseconds(Clock::now() - sent)); },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(kProbeMs));
            }
        });
        RunEventLoopFor(kStallMs);
        stop = true;
        probe.join();
        QCoreApplication::sendPostedEvents();
        const std::string wire = ReadFarEnd(pty.Master(), typed.size());
        if (wire != typed) {
            std::fprintf(stderr, "FAIL: the far end read %zu bytes, %zu were typed, %s\n", wire.size(),
                         typed.size(), wire.size() == typed.size() ? "in another order" : "some lost");
            gFailed = true;
        }
    }
    state.counters["waiting"] = static_cast<double>(waiting);
    state.counters["key_med_ms"] = Median(keys);
    state.counters["key_max_ms"] = Max(keys);
    state.counters["post_med_ms"] = Median(posts);
    state.counters["post_max_ms"] = Max(posts);
    if (waiting == 0) {
        std::fprintf(stderr, "FAIL: the line never filled up\n");
        gFailed = true;
    }
}
BENCHMARK(TransmitStall)->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    UseOffscreenPlatformByDefault();
    const TPrivateLockFolder lockFolder;
    QApplication application(argc, argv);
    KitStartup();
    const int result = RunRegisteredBenchmarks(argc, argv);
    KitShutdown();
    if (result != 0)
        return result;
    return gFailed ? 1 : 0;
}
