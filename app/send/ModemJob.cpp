/*
 * Sends one or more files through a TModemSender. Open prepares a reader for each file; then Step,
 * Received and Timeout pass the sender's bytes to the line and return a TSendNext that asks for an
 * answer, a delay or the end. reply_ links two of them: Received parks a reply there and asks for
 * the delay, and a later Step writes it. While reply_ holds bytes, the sender is already in the
 * state that follows the reply, although the line has not carried it yet.
 */
#include "app/send/ModemJob.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// Defined here because QFile is complete here; the header only declares it, and deleting through
// the unique_ptr members needs the full type.
TModemJob::~TModemJob() = default;

std::unique_ptr<TModemJob> TModemJob::Open(TModemProtocol protocol, const QStringList& paths, TModemTiming timing,
                                           QString& why)
{
    if (paths.isEmpty() || (protocol == TModemProtocol::Xmodem && paths.size() != 1)) {
        why = QStringLiteral("XMODEM sends exactly one file.");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. An early return below frees the
    // half-built job and the files it already opened.
    std::unique_ptr<TModemJob> job(new TModemJob);
    job->protocol_ = protocol;
    std::vector<TModemFile> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            why = QStringLiteral("%1: %2").arg(path, file->errorString());
            return nullptr;
        }
        if (!info.isFile()) {
            why = QStringLiteral("%1: not a file").arg(path);
            return nullptr;
        }
        // The limit counts UTF-8 bytes, not characters: 300 three-byte characters make 900 and
        // pass, 301 make 903 and are refused. It leaves 124 bytes of a 1024-byte block for the
        // NUL, the size and the time.
        const QByteArray name = info.fileName().toUtf8();
        if (protocol == TModemProtocol::Ymodem && name.size() > 900) {
            why = QStringLiteral("%1: the name is too long for YMODEM").arg(path);
            return nullptr;
        }
        // An empty file would be a lone EOT, which receivers do not take as
        // a file (lrzsz's rx never answers it).
        if (protocol == TModemProtocol::Xmodem && file->size() == 0) {
            why = QStringLiteral("%1 is empty; XMODEM cannot send an empty file (it carries no size), YMODEM can.")
                      .arg(info.fileName());
            return nullptr;
        }
        TModemFile entry;
        entry.Name = name.toStdString();
        entry.Size = static_cast<std::uint64_t>(file->size());
        entry.Modified = info.lastModified().toSecsSinceEpoch();
        // The reader borrows the QFile that files_ owns. Moving the unique_ptr leaves the object
        // where it is, and files_ is declared before sender_, so the sender and its readers are
        // destroyed first.
        QFile* source = file.get();
        entry.Read = [source](std::uint64_t offset, std::span<std::uint8_t> out) -> std::size_t {
            // A failed seek or read gives 0 bytes, which the sender sees as a short read and turns
            // into ReadFailed.
            if (!source->seek(static_cast<qint64>(offset)))
                return 0;
            const qint64 got = source->read(reinterpret_cast<char*>(out.data()), static_cast<qint64>(out.size()));
            return got < 0 ? 0 : static_cast<std::size_t>(got);
        };
        job->total_ += entry.Size;
        job->names_ << info.fileName();
        job->files_.push_back(std::move(file));
        files.push_back(std::move(entry));
    }
    job->sender_ = std::make_unique<TModemSender>(protocol, std::move(files), timing);
    return job;
}

TSendNext TModemJob::Next()
{
    return sender_->Running() ? TSendNext::Answer(sender_->WaitMs()) : TSendNext::Finished();
}

TSendNext TModemJob::Step(TSendLine& line, std::size_t /*maxBytes*/)
{
    // At first the receiver speaks first; later the reply delay is over.
    if (!reply_.empty()) {
        const std::vector<std::uint8_t> reply = std::move(reply_);
        // An empty reply_ means that nothing is waiting; left filled, it would be sent again by
        // the next Step.
        reply_.clear();
        line.Send(reply);
    }
    return Next();
}

TSendNext TModemJob::Answered(TSendLine& line, const std::vector<std::uint8_t>& out)
{
    if (!out.empty())
        line.Send(out);
    return Next();
}

TSendNext TModemJob::Received(TSendLine& line, std::span<const std::uint8_t> bytes)
{
    if (!reply_.empty()) {
        // The receiver has not seen the reply yet: only a cancel counts.
        std::vector<std::uint8_t> cancels;
        for (std::uint8_t b : bytes) {
            if (b == modem::CAN)
                cancels.push_back(b);
        }
        // Without a CAN the list is empty and the sender does nothing. An ACK or NAK let through
        // here would count as the answer to a block that is still waiting in reply_.
        sender_->Receive(cancels);
        if (!sender_->Running())
            reply_.clear();
        return Next();
    }
    std::vector<std::uint8_t> out = sender_->Receive(bytes);
    // A cancel of ours goes at once: the transfer is over.
    if (out.empty() || !sender_->Running() || sender_->Timing().ReplyDelayMs <= 0)
        return Answered(line, out);
    reply_ = std::move(out);
    return TSendNext::Delay(sender_->Timing().ReplyDelayMs);
}

TSendNext TModemJob::Timeout(TSendLine& line)
{
    // Written without the reply delay, since this follows silence and not an answer of the
    // receiver.
    return Answered(line, sender_->Timeout());
}

void TModemJob::Stop(TSendLine& line)
{
    const std::vector<std::uint8_t> cancel = sender_->Stop();
    if (!cancel.empty())
        line.Send(cancel);
}

QString TModemJob::Name() const
{
    // After the last YMODEM file the sender's index equals the number of files: with three files,
    // 3 is held at 2 and the name stays "file 3 of 3". Open refuses an empty list, so there is a
    // last name.
    const std::size_t index =
        std::min<std::size_t>(sender_->FileIndex(), static_cast<std::size_t>(names_.size()) - 1);
    const QString name = names_[static_cast<qsizetype>(index)];
    const QString protocol =
        protocol_ == TModemProtocol::Xmodem ? QStringLiteral("XMODEM") : QStringLiteral("YMODEM");
    if (names_.size() == 1)
        return QStringLiteral("%1 (%2)").arg(name, protocol);
    return QStringLiteral("%1 (%2, file %3 of %4)").arg(name, protocol).arg(index + 1).arg(names_.size());
}

QString TModemJob::Failure() const
{
    switch (sender_->Outcome()) {
    case TModemOutcome::Running:
    case TModemOutcome::Done:
    case TModemOutcome::Stopped:
        return QString();
    case TModemOutcome::ReceiverCancelled:
        return QStringLiteral("the receiver cancelled");
    case TModemOutcome::TooManyRetries:
        return QStringLiteral("too many retries");
    case TModemOutcome::TimedOut:
        return QStringLiteral("timeout, the receiver did not answer");
    case TModemOutcome::ReadFailed:
        return QStringLiteral("the file could not be read");
    }
    return QString();
}
