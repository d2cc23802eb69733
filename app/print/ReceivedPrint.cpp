/*
 * Prints a snapshot of a channel's receive display on a background task. Start passes the task
 * three functions: the work itself, a progress report and an end report. They share their counters
 * through atomics held by shared pointers, so no function depends on the locals of Start. Stopping
 * and cancelling are left to the task.
 */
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

// The end report uses this object and the work uses the printer, so the thread must be over before
// either goes away.
ReceivedPrint::~ReceivedPrint()
{
    task_.Cancel();
}

void ReceivedPrint::Start(ChannelData& data, int channel, std::function<void(const QString&)> notice,
                          EndHandler onEnd, const QPageRanges& pages)
{
    const LineStore& lines = data.ReceiveDisplay();
    auto selected =
        std::make_shared<const SelectedLines>(SelectedLines::Capture(data.ReceiveLayout(), lines, {}, lines.End()));
    auto laidOut = std::make_shared<std::atomic<int>>(1);
    auto pagesPrinted = std::make_shared<std::atomic<int>>(0);
    // Each job gets a new counter instead of a reset one, so an earlier job's work can never add
    // to this job's count.
    printed_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto printed = printed_;
    const std::uint64_t total = selected->bytes.Size();
    channel_ = channel;
    const auto show = [notice, laidOut, total, channel](std::uint64_t done) {
        // An empty display counts as done, which also avoids dividing by zero; 50 of 200 gives 25.
        const std::uint64_t percent = total == 0 ? 100 : done * 100 / total;
        notice(QStringLiteral("printing channel %1: %2 %, page %3 (Print again stops)")
                   .arg(channel)
                   .arg(percent)
                   .arg(laidOut->load()));
    };
    show(0);
    QPrinter& printer = printer_;
    task_.Start(
        [selected, laidOut, pagesPrinted, printed, pages, &printer](const std::atomic<bool>& stop,
                                                                   const BackgroundTask::Progress& progress) {
            TextPrinter job(printer, PrintReceivedFont(), pages);
            // ForEach looks at its flag between slices; the rest of a slice
            // is skipped, not printed. The flag is the user's stop, or the
            // end of the chosen pages.
            std::atomic<bool> halt{false};
            QString line;
            selected->ForEach(halt, progress, [&](int, std::u32string_view text, bool) {
                if (halt.load(std::memory_order_relaxed))
                    return;
                if (stop.load(std::memory_order_relaxed)) {
                    halt.store(true, std::memory_order_relaxed);
                    return;
                }
                line.clear();
                for (const char32_t c : text)
                    AppendForDisplay(line, c);
                // A line that is refused ends the job and is not counted as printed.
                if (!job.WriteLine(line)) {
                    halt.store(true, std::memory_order_relaxed);
                    return;
                }
                laidOut->store(job.PageCount(), std::memory_order_relaxed);
                printed->fetch_add(1, std::memory_order_relaxed);
            });
            // Stored again because the loop may have written no line at all.
            laidOut->store(job.PageCount());
            pagesPrinted->store(job.PagesPrinted());
            // This asks stop, not halt: a job that ended after the last chosen page must still be
            // closed, while one the user stopped must not.
            if (!stop.load())
                job.Close();
        },
        show,
        [this, notice, onEnd, channel, pages, laidOut, pagesPrinted](const BackgroundTask::End& end) {
            // A stopped or failed job can also have printed no page, so both are ruled out before
            // the page choice is blamed.
            const bool nonePrinted = !end.stopped && end.error.isEmpty() && pagesPrinted->load() == 0;
            notice(nonePrinted ? PagesNotPrintedNotice(channel, pages, laidOut->load()) : QString());
            // The channel is cleared before the handler and the signal, so both find the object
            // already without a job's channel.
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
