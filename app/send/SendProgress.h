#pragma once
// The wide status panel's sentences about a file being sent: while it goes,
// "name: 45%, 471,859 of 1,048,576 bytes, 120 kB/s, 0:04 left"; at its end
// "name: sent, 1,048,576 bytes in 1.3 s", "name: stopped after ..." or
// "name: failed (the receiver cancelled) after ...".
//
// Threads: pure functions, any thread.
#include <QString>

#include <cstdint>

QString ProgressText(const QString& name, std::uint64_t done, std::uint64_t total, std::int64_t elapsedMs);
enum class TSendEnd { Sent, Stopped, Failed };
// reason: why it failed (Failed only).
QString EndText(const QString& name, std::uint64_t done, std::uint64_t total, std::int64_t elapsedMs, TSendEnd end,
                const QString& reason = QString());
// A byte rate: "850 B/s", "120 kB/s", "1.4 MB/s".
QString RateText(double bytesPerSecond);
// A count with thousands separated by commas: "1,048,576".
QString CountText(std::uint64_t count);
