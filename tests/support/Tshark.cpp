/*
 * Runs tshark once per call and turns its tab-separated output into rows of strings. A time-out or
 * a bad exit adds a test failure and gives an empty result, so a caller sees no rows both then and
 * for a capture without packets.
 */
#include "tests/support/Tshark.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

constexpr int kTsharkTimeoutMs = 120000;

}

bool TsharkAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty(); }

std::vector<std::vector<std::string>> TsharkFields(const QString& file, const QStringList& fields)
{
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), file, QStringLiteral("-T"),
                          QStringLiteral("fields"), QStringLiteral("-E"), QStringLiteral("separator=/t"),
                          QStringLiteral("-E"), QStringLiteral("occurrence=a"), QStringLiteral("-E"),
                          QStringLiteral("aggregator=,")};
    for (const QString& field : fields)
        arguments << QStringLiteral("-e") << field;
    QProcess process;
    process.start(QStringLiteral("tshark"), arguments);
    // QProcess goes on collecting output during this wait, so a large capture does not block
    // tshark on a full pipe. After a kill, the second wait reaps the process before its object is
    // destroyed.
    if (!process.waitForFinished(kTsharkTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "tshark did not finish";
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "tshark failed on " << file.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    std::vector<std::vector<std::string>> rows;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        // The output ends with a newline, so the split leaves an empty last piece that is not a
        // packet.
        if (line.isEmpty())
            continue;
        std::vector<std::string> row;
        for (const QByteArray& value : line.split('\t'))
            row.push_back(value.toStdString());
        // Gives each row one entry per field asked for, so callers can index without checking.
        row.resize(static_cast<std::size_t>(fields.size()));
        rows.push_back(std::move(row));
    }
    return rows;
}
