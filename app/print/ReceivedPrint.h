#pragma once
// ReceivedPrint: the Print button's job without a freeze. The window asks
// for the printer first (the dialog step of PrintReceived.h); Start then
// takes a snapshot of the display's lines (SelectedLines over all of it) and
// prints them on a thread of its own, each line as PrintReceivedLines prints
// it, so the pages equal that synchronous print's, also for chosen pages
// (the lines after the last chosen page are not made). A choice that holds
// no page of the print writes nothing and says so in the channel's notice
// (PagesNotPrintedNotice). Meanwhile the display
// goes on receiving, the channel's wide status panel shows the progress, and
// Stop ends the job: a stopped PDF job leaves no file (TextPrinter); a
// printer gets no further page, but Qt cannot withdraw the pages begun.
//
// One job at a time, for either channel: the printer is the job's until it
// ends, and the window must not touch it meanwhile (Running).
//
// Threads: UI thread; the job on its own thread. Errors: a job that fails
// (PrintOutputError) ends with the error's text, given to the end handler.
#include "platform/gui/BackgroundTask.h"

#include <QObject>
#include <QPageRanges>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class ChannelData;
class QPrinter;

class ReceivedPrint : public QObject {
    Q_OBJECT
public:
    // error: empty when the job was done or stopped.
    using EndHandler = std::function<void(const QString& error)>;

    ReceivedPrint(QPrinter& printer, QObject* parent);
    ~ReceivedPrint() override;

    // Prints what `data`'s receive display holds now, on the pages chosen
    // (none: every page); notice writes the channel's wide status panel (""
    // clears it when the job ends).
    void Start(ChannelData& data, int channel, std::function<void(const QString&)> notice, EndHandler onEnd,
               const QPageRanges& pages = QPageRanges());
    void Stop();
    // Stops the job and waits for its thread; no report follows.
    void Cancel();
    bool Running() const { return task_.Running(); }
    // The channel of the running job (0 when none runs).
    int Channel() const { return task_.Running() ? channel_ : 0; }
    // Lines the last job started has laid out so far.
    std::uint64_t LinesPrinted() const { return printed_->load(std::memory_order_relaxed); }

signals:
    void Ended();

private:
    QPrinter& printer_;
    BackgroundTask task_;
    int channel_ = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> printed_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};
