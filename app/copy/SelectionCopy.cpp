/*
 * Runs the copy or save of a selection as a background task and reports its progress and end on
 * the UI thread. Each run first captures the selected lines, then hands the worker shared objects
 * that the end callback reads for the outcome. A copy first runs with a size limit; when the text
 * is over it, the user's answer starts a second run without the limit, turns to saving, or ends
 * the copy.
 */
#include "app/copy/SelectionCopy.h"

#include "app/controls/FileFolders.h"
#include "app/copy/CopyText.h"
#include "app/display/ChannelData.h"
#include "platform/display/TextMime.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

#include <memory>

namespace {

QString MiB(std::uint64_t bytes)
{
    return QString::number(static_cast<double>(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MiB");
}

} // namespace

SelectionCopy::SelectionCopy(ChannelData& data, std::function<void(const QString&)> notice, QWidget* window,
                             FileFolders* folders)
    : QObject(window)
    , data_(data)
    , notice_(std::move(notice))
    , window_(window)
    , task_(this)
{
    // The three steps that talk to the user are stored as functions, so the setters can replace
    // them. Here, closing the box in any way other than the two named buttons counts as Cancel.
    askLarge_ = [this](std::uint64_t bytes) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Copy"),
                        QStringLiteral("The selection's text is %1. Copy it all to the clipboard, or save it "
                                       "to a file instead?")
                            .arg(MiB(bytes)),
                        QMessageBox::NoButton, window_);
        QPushButton* copy = box.addButton(QStringLiteral("&Copy"), QMessageBox::AcceptRole);
        QPushButton* save = box.addButton(QStringLiteral("&Save selection as..."), QMessageBox::ActionRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == copy)
            return LargeChoice::Copy;
        if (box.clickedButton() == save)
            return LargeChoice::SaveAs;
        return LargeChoice::Cancel;
    };
    askFile_ = [this, folders] {
        const QString path = QFileDialog::getSaveFileName(window_, QStringLiteral("Save selection as"),
                                                          folders ? folders->StartPath(FileKind::Selection) : QString());
        if (folders)
            folders->Chose(FileKind::Selection, path);
        return path;
    };
    showFailure_ = [this](const QString& text) {
        QMessageBox::warning(window_, QStringLiteral("Save selection"), text);
    };
}

SelectionCopy::~SelectionCopy() = default;

void SelectionCopy::ShowProgress(const char* what, std::uint64_t done, std::uint64_t total)
{
    // Integer division rounds down: 3 of 8 bytes shows 37 %. A total of zero shows 100 % instead
    // of dividing by zero.
    const std::uint64_t percent = total == 0 ? 100 : done * 100 / total;
    notice_(QStringLiteral("%1 the selection: %2 % (Esc in the display stops)")
                .arg(QLatin1StringView(what))
                .arg(percent));
}

void SelectionCopy::Copy()
{
    StartCopy(kAskAboveBytes);
}

void SelectionCopy::StartCopy(std::uint64_t limit)
{
    const LineStore& lines = data_.ReceiveDisplay();
    if (!lines.HasSelection())
        return;
    // The capture is made here on the UI thread, so the worker reads the captured object and not
    // the LineStore. Sharing it keeps it alive as long as the task's function needs it.
    auto selected = std::make_shared<const SelectedLines>(
        SelectedLines::Capture(data_.ReceiveLayout(), lines, lines.SelectionStart(), lines.SelectionEnd()));
    auto result = std::make_shared<CopyText>();
    // The worker writes these counters and the progress callback reads them, hence the atomics.
    // total starts at 1 so that a reading before the first report gives 0 %, not the 100 % of an
    // empty total.
    auto done = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto total = std::make_shared<std::atomic<std::uint64_t>>(1);
    ShowProgress("copying", 0, 1);
    task_.Start(
        [selected, result, limit, done, total](const std::atomic<bool>& stop,
                                               const BackgroundTask::Progress& progress) {
            BuildCopyText(
                *selected, limit, stop,
                [&](std::uint64_t at, std::uint64_t of) {
                    done->store(at);
                    total->store(of);
                    progress(at);
                },
                *result);
        },
        [this, done, total](std::uint64_t) { ShowProgress("copying", done->load(), total->load()); },
        [this, result](const BackgroundTask::End& end) {
            notice_(QString());
            // This test comes before any use of the result, because a stopped run may leave a
            // partly filled text that must not reach the clipboard.
            if (end.stopped || !end.error.isEmpty()) {
                emit Ended();
                return;
            }
            if (result->overLimit) {
                switch (askLarge_(result->size)) {
                case LargeChoice::Copy:
                    // No size exceeds UINT64_MAX, so the question is not asked again. The new run
                    // captures the selection afresh and its own end callback emits Ended, which is
                    // why this branch doesn't.
                    StartCopy(UINT64_MAX);
                    return;
                case LargeChoice::SaveAs:
                    SaveAs();
                    return;
                case LargeChoice::Cancel:
                    emit Ended();
                    return;
                }
            }
            // The clipboard takes ownership of the mime object. Moving the text into it avoids a
            // second copy of what may be hundreds of megabytes.
            QGuiApplication::clipboard()->setMimeData(new TextMime(std::move(result->text)));
            emit Ended();
        });
}

void SelectionCopy::SaveAs()
{
    if (!data_.ReceiveDisplay().HasSelection())
        return;
    const QString path = askFile_();
    if (path.isEmpty()) {
        // Ended is emitted although no task ran here, because a large copy may have led to this
        // dialog and is over now.
        emit Ended();
        return;
    }
    SaveTo(path);
}

void SelectionCopy::SaveTo(const QString& path)
{
    const LineStore& lines = data_.ReceiveDisplay();
    if (!lines.HasSelection())
        return;
    auto selected = std::make_shared<const SelectedLines>(
        SelectedLines::Capture(data_.ReceiveLayout(), lines, lines.SelectionStart(), lines.SelectionEnd()));
    auto failure = std::make_shared<QString>();
    auto done = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto total = std::make_shared<std::atomic<std::uint64_t>>(1);
    ShowProgress("saving", 0, 1);
    task_.Start(
        [selected, path, failure, done, total](const std::atomic<bool>& stop,
                                               const BackgroundTask::Progress& progress) {
            // The file object is created, written and finished inside the worker's function, so no
            // other thread touches it.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                *failure = file.errorString();
                return;
            }
            const bool written = WriteCopyText(*selected, file, stop, [&](std::uint64_t at, std::uint64_t of) {
                done->store(at);
                total->store(of);
                progress(at);
            });
            if (!written) {
                // A stop is the user's wish and leaves no reason behind. For a refused write the
                // reason is taken before cancelWriting.
                if (!stop)
                    *failure = file.errorString();
                file.cancelWriting();
                return;
            }
            // Only commit puts the text in place of the chosen file, and it can fail even after
            // every write succeeded.
            if (!file.commit())
                *failure = file.errorString();
        },
        [this, done, total](std::uint64_t) { ShowProgress("saving", done->load(), total->load()); },
        [this, path, failure](const BackgroundTask::End& end) {
            notice_(QString());
            // The task's own error comes before the reason the worker left in failure. A stopped
            // save shows no message, whatever either holds.
            QString reason = !end.error.isEmpty() ? end.error : *failure;
            if (!end.stopped && !reason.isEmpty())
                showFailure_(QStringLiteral("Cannot save the selection to %1: %2").arg(path, reason));
            emit Ended();
        });
}

void SelectionCopy::Stop()
{
    task_.Stop();
}
