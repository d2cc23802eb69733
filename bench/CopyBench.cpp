// Memory of copying a whole receive display to the clipboard.
//
//   CopyBench [--mib=N] [--mode=M] [--async=1]
//
// With --async=1 the copy runs as Ctrl+C in the window does (SelectionCopy,
// off the UI thread, no size question) and the longest gap of a 5 ms timer
// on the UI thread meanwhile is printed too.
//
// Receives N MiB (default 64) of pseudo-random bytes into a receive display
// (LineDisplay, offscreen) in display mode M (default 1, HEX), selects all and
// copies. Prints the resident memory before the copy, the peak during it (the
// kernel's peak mark is reset just before the copy), the length of the
// clipboard text, and the resident memory a second after another text has
// replaced it on the clipboard. Exit code 1
// when the memory cannot be read or the clipboard text has the wrong length.
#include "app/copy/SelectionCopy.h"
#include "app/display/ChannelData.h"
#include "bench/FloodSupport.h"
#include "platform/display/LineDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::size_t Option(int argc, char** argv, const char* name, std::size_t fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return std::strtoull(argv[i] + length + 1, nullptr, 10);
    }
    return fallback;
}

double MiB(std::size_t bytes)
{
    return static_cast<double>(bytes) / kMiB;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::size_t mib = Option(argc, argv, "--mib", 64);
    const auto mode = static_cast<std::uint8_t>(Option(argc, argv, "--mode", 1));

    LineDisplay receive;
    LineDisplay transmit;
    ChannelData channel(receive.Lines(), transmit.Lines());
    channel.SetMode(mode);
    std::uint32_t state = 0x9E3779B9u;
    for (std::size_t i = 0; i < mib * kMiB; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        channel.AppendReceived(static_cast<std::uint8_t>(state >> 24));
    }
    std::size_t expected = 0;
    const LineStore& lines = receive.Lines();
    for (int i = 0; i < lines.Count(); ++i)
        expected += static_cast<std::size_t>(lines.Length(i)) + (i + 1 < lines.Count() && !lines.LineContinues(i) ? 1 : 0);

    receive.SelectAll();
    const auto before = static_cast<std::size_t>(flood::StartMemoryPeak());
    qint64 worstGapMs = -1;
    if (Option(argc, argv, "--async", 0) != 0) {
        SelectionCopy copy(channel, [](const QString&) {}, nullptr);
        copy.SetLargeTextQuestion([](std::uint64_t) { return SelectionCopy::LargeChoice::Copy; });
        QEventLoop loop;
        QObject::connect(&copy, &SelectionCopy::Ended, &loop, &QEventLoop::quit);
        QElapsedTimer since;
        QTimer tick;
        worstGapMs = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] { worstGapMs = std::max(worstGapMs, since.restart() - 5); });
        copy.Copy();
        since.start();
        tick.start(5);
        loop.exec();
    } else {
        receive.Copy();
    }
    const auto peak = static_cast<std::size_t>(flood::PeakResidentBytes());
    // Counted on the clipboard's own UTF-8 bytes: text() would make a
    // second, UTF-16 copy of them.
    std::size_t copied = 0;
    std::size_t utf8Bytes = 0;
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) {
        const QByteArray utf8 = mime->data(QStringLiteral("text/plain"));
        utf8Bytes = static_cast<std::size_t>(utf8.size());
        for (const char c : utf8)
            copied += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    // Another owner takes the clipboard: the text is freed.
    QGuiApplication::clipboard()->setText(QStringLiteral("taken over"));
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const double afterSecond = flood::StatusBytes("VmRSS:");
    if (before == 0 || peak == 0) {
        std::fprintf(stderr, "resident memory unreadable in /proc/self/status\n");
        return 1;
    }

    std::printf("mode %u, %zu MiB received, %d lines, %.1f MiB of text\n", mode, mib, lines.Count(), MiB(expected));
    std::printf("resident before copy %.1f MiB, peak during copy %.1f MiB, growth %.1f MiB (%.2f bytes per text character)\n",
                MiB(before), MiB(peak), MiB(peak - before),
                static_cast<double>(peak - before) / static_cast<double>(expected));
    std::printf("text on the clipboard %.1f MiB of UTF-8; growth above it %.1f MiB\n", MiB(utf8Bytes),
                MiB(peak - before) - MiB(utf8Bytes));
    std::printf("resident 1 s after the clipboard was taken over %.1f MiB (%+.1f MiB against before the copy)\n",
                MiB(static_cast<std::size_t>(afterSecond)), MiB(static_cast<std::size_t>(afterSecond)) - MiB(before));
    if (worstGapMs >= 0)
        std::printf("copy off the UI thread: longest gap of a 5 ms timer %lld ms\n", static_cast<long long>(worstGapMs));
    if (copied != expected) {
        std::fprintf(stderr, "clipboard holds %zu characters, expected %zu\n", copied, expected);
        return 1;
    }
    return 0;
}
