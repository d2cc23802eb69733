// How the window answers while a file sends: channel 1 sends 1 MiB with
// "Send file..." (raw, no pacing) over the program's null-modem cable to
// channel 2, which receives and shows it; every byte is drawn in channel 1's
// transmit field and recorded on the way.
//
// SendFile: counters
//   total_ms                  from the start of the send to the last byte
//                             shown in channel 2's receive display
//   rate_MBps                 1 MiB over total_ms
//   post_med_ms, post_max_ms  delay of events posted every 10 ms from another
//                             thread meanwhile
// What channel 2 receives must be the file, in order; anything else is
// reported as FAIL on stderr and makes the program exit with 1.
#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/controls/LatchButton.h"
#include "app/send/ChannelSender.h"
#include "app/send/SendMenu.h"
#include "bench/BenchmarkMain.h"
#include "bench/FloodSupport.h"
#include "kit/Korvane.h"
#include "kit/Korvanemisc.h"
#include "serial/FSerPort.h"
#include "tests/support/RandomBytes.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using namespace flood;

constexpr std::size_t kFileBytes = std::size_t{1} << 20;
constexpr int kProbeMs = 10;
constexpr int kTimeoutMs = 60000;

bool gFailed = false;

void Connect(TTermMain& window, int channel, int portIndex)
{
    const ChannelControls& c = window.Channel(channel).Controls();
    c.PortCombo->setCurrentIndex(portIndex);
    emit c.PortCombo->activated(portIndex);
    c.ComPortBtn->click();
}

void SendFile(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        gFailed = true;
        return;
    }
    TTermMain window;
    TSerForm ports;
    const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
    window.IniEditor().SetFileName(ini);
    QFile file(ini);
    if (file.open(QIODevice::WriteOnly))
        file.write("[Ports]\nCOM7=null-modem:COM8\nCOM8=null-modem:COM7\n");
    file.close();
    const std::vector<std::uint8_t> data = RandomBytes(kFileBytes);
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
    out.close();
    window.AttachPorts(ports);
    window.show();
    {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec(); // the first paint applies the session
    }
    Connect(window, 1, 6);
    Connect(window, 2, 7);
    if (!ports.ComPort1.Connected() || !ports.ComPort2.Connected()) {
        state.SkipWithError("the null-modem channels did not connect");
        gFailed = true;
        return;
    }
    window.SendMenu().SetFileStep([&](const QString&, bool) { return QStringList{path}; });
    window.SendMenu().SetPacingStep([](const QString&) { return std::optional<TRawPacing>(TRawPacing{}); });

    std::vector<double> posts;
    double totalMs = 0;
    for (auto _ : state) {
        window.Channel(1).ClearOutputBtnClick();
        window.Channel(2).ClearInpBtnClick();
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
        const Clock::time_point start = Clock::now();
        window.SendMenu().SendFileItemClick(1);
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (window.Channel(2).Data().Received().Size() >= kFileBytes
                || Milliseconds(Clock::now() - start) > kTimeoutMs)
                loop.quit();
        });
        check.start(1);
        loop.exec();
        totalMs = Milliseconds(Clock::now() - start);
        stop = true;
        probe.join();
        QCoreApplication::sendPostedEvents();
        std::vector<std::uint8_t> got(window.Channel(2).Data().Received().Size());
        window.Channel(2).Data().Received().Copy(0, got.size(), got.data());
        if (got != data) {
            std::fprintf(stderr, "FAIL: channel 2 received %zu bytes of %zu, %s\n", got.size(), data.size(),
                         got.size() == data.size() ? "not the file's" : "some missing");
            gFailed = true;
        }
        if (window.Channel(1).Sender().Busy()) {
            std::fprintf(stderr, "FAIL: the send did not end\n");
            gFailed = true;
        }
    }
    state.counters["total_ms"] = totalMs;
    state.counters["rate_MBps"] = totalMs > 0 ? static_cast<double>(kFileBytes) / 1e3 / totalMs : 0;
    state.counters["post_med_ms"] = Median(posts);
    state.counters["post_max_ms"] = Max(posts);
}
BENCHMARK(SendFile)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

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
