/*
 * Puts the progress and the end of a transfer into one line of text. ProgressText works out
 * percent, rate and time left from the bytes done, the total and the elapsed milliseconds; EndText
 * words the outcome. No state is kept between calls, so the rate is the average over the whole
 * elapsed time and not the speed of the moment.
 */
#include "app/send/SendProgress.h"

QString CountText(std::uint64_t count)
{
    QString digits = QString::number(count);
    // Works from the right: 1048576 gets commas at 4 and then at 1. The test at > 0 keeps 123456
    // from starting with a comma.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

QString RateText(double bytesPerSecond)
{
    // The casts cut off and do not round, so 999.9 shows as 999 B/s.
    if (bytesPerSecond < 1000)
        return QStringLiteral("%1 B/s").arg(static_cast<long long>(bytesPerSecond));
    if (bytesPerSecond < 1000 * 1000)
        return QStringLiteral("%1 kB/s").arg(static_cast<long long>(bytesPerSecond / 1000));
    return QStringLiteral("%1 MB/s").arg(bytesPerSecond / 1e6, 0, 'f', 1);
}

namespace {

double Rate(std::uint64_t done, std::int64_t elapsedMs)
{
    return elapsedMs > 0 ? static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs) : 0.0;
}

QString DurationText(std::int64_t seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ProgressText(const QString& name, std::uint64_t done, std::uint64_t total, std::int64_t elapsedMs)
{
    // An empty file counts as 100%, which avoids a division by zero.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    const double rate = Rate(done, elapsedMs);
    // 300 of 1000 bytes in 2000 ms make 150 B/s; 700 / 150 + 0.5 is 5.17, shown as 0:05. A rate of
    // 0 gives no estimate.
    const QString left =
        rate > 0 ? DurationText(static_cast<std::int64_t>(static_cast<double>(total - done) / rate + 0.5))
                 : QStringLiteral("-:--");
    return QStringLiteral("%1: %2%, %3 of %4 bytes, %5, %6 left")
        .arg(name)
        .arg(percent)
        .arg(CountText(done), CountText(total), RateText(rate), left);
}

QString EndText(const QString& name, std::uint64_t done, std::uint64_t total, std::int64_t elapsedMs, TSendEnd end,
                const QString& reason)
{
    const QString seconds = QString::number(static_cast<double>(elapsedMs) / 1000.0, 'f', 1);
    if (end == TSendEnd::Sent)
        return QStringLiteral("%1: sent, %2 bytes in %3 s").arg(name, CountText(done), seconds);
    const QString part = QStringLiteral("%1 of %2 bytes").arg(CountText(done), CountText(total));
    if (end == TSendEnd::Stopped)
        return QStringLiteral("%1: stopped after %2").arg(name, part);
    return QStringLiteral("%1: failed (%2) after %3").arg(name, reason, part);
}
