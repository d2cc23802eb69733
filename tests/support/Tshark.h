#pragma once
// Reading capture files back through Wireshark's tshark: every packet as a
// row of the fields asked for. A tshark that fails on the file (a file cut
// short, a bad block) is reported as a test failure and yields no rows.
//
// Threads: the test's thread.
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

bool TsharkAvailable();
inline constexpr const char* kTsharkMissing = "tshark not found: install tshark (tools/install-deps.sh)";

// tshark -r file -T fields -e field...: one row per packet, one entry per
// field (several values of one field joined by ",").
std::vector<std::vector<std::string>> TsharkFields(const QString& file, const QStringList& fields);
