#include "app/print/ReceivedPrint.h"

#include "app/display/ChannelData.h"
#include "app/display/PrintReceived.h"
#include "app/display/SelectedLines.h"
#include "platform/display/Cp1252.h"
#include "platform/print/TextPrinter.h"

#include <QPrinter>

#include <memory>

ReceivedPrint::ReceivedPrint(QPrinter& printer, QObject* parent)
    : QObject(parent)
    , printer_(printer)
    , task_(this)
{
}

ReceivedPrint::~ReceivedPrint()
{
    task_.Cancel();
}

void ReceivedPrint::Start(ChannelData& data, int channel, std::function<void(const QString&)> notice,
                          EndHandler onEnd)
{
    const LineStore& lines = data.ReceiveDisplay();
    auto selected =
        std::make_shared<const SelectedLines>(SelectedLines::Capture(data.ReceiveLayout(), lines, {}, lines.End()));
    auto pages = std::make_shared<std::atomic<int>>(0);
    printed_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto printed = printed_;
    const std::uint64_t total = selected->bytes.Size();
    channel_ = channel;
    const auto show = [notice, pages, total, channel](std::uint64_t done) {
        const std::uint64_t percent = total == 0 ? 100 : done * 100 / total;
        notice(QStringLiteral("printing channel %1: %2 %, page %3 (Print again stops)")
                   .arg(channel)
                   .arg(percent)
                   .arg(pages->load()));
    };
    show(0);
    QPrinter& printer = printer_;
    task_.Start(
        [selected, pages, printed, &printer](const std::atomic<bool>& stop, const BackgroundTask::Progress& progress) {
            TextPrinter job(printer, PrintReceivedFont());
            // ForEach looks at the flag between slices; the rest of a slice
            // is skipped, not printed.
            QString line;
            const bool done = selected->ForEach(stop, progress, [&](int, std::u32string_view text, bool) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                line.clear();
                for (const char32_t c : text)
                    AppendForDisplay(line, c);
                job.WriteLine(line);
                pages->store(job.PageCount(), std::memory_order_relaxed);
                printed->fetch_add(1, std::memory_order_relaxed);
            });
            if (done && !stop.load())
                job.Close();
        },
        show,
        [this, notice, onEnd](const BackgroundTask::End& end) {
            notice(QString());
            channel_ = 0;
            onEnd(end.stopped ? QString() : end.error);
            emit Ended();
        });
}

void ReceivedPrint::Stop()
{
    task_.Stop();
}

void ReceivedPrint::Cancel()
{
    task_.Cancel();
}
