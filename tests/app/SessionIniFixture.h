#pragma once
// A sessions INI file in a temporary folder for tests of the session store
// and the File menu, with a reader of its own and helpers that show what the
// file holds. Test thread only.
#include "kit/Korvanemisc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using KeyValues = std::vector<std::pair<std::string, std::string>>;

class TSessionIni {
public:
    TSessionIni();

    bool Ok() const { return fDir.isValid(); }
    const QString& Path() const { return fPath; }
    QString FolderPath(const QString& name) const { return fDir.filePath(name); }
    TIniEditor& Reader() { return fReader; }

    void WriteBytes(const QByteArray& bytes);
    void WriteSection(const QString& section, const KeyValues& values);
    void List(const QStringList& names);

    // Key names of the section in file order, with the values read back.
    KeyValues SectionOf(const QString& section);
    QStringList Listed();
    QStringList Sections();
    // The raw file (empty when missing) and its text with "\n" line ends.
    QByteArray Bytes() const;
    std::string Text() const;

private:
    QTemporaryDir fDir;
    QString fPath;
    TIniEditor fReader;
};

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out);
