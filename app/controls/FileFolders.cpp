/*
 * Remembers one folder per FileKind in two arrays indexed by the kind: kept_, filled from the INI
 * file, and chosen_, filled as the user picks files. StartPath builds on Folder, where a folder
 * chosen in this run wins over the kept one. Save writes from chosen_ alone, so a kept folder that
 * is gone is left in the file.
 */
#include "app/controls/FileFolders.h"

#include "app/controls/ProfileValue.h"
#include "kit/Korvanemisc.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kOptions = QStringLiteral("Options");

// Each kind's key in the section, in the order of FileKind.
struct KindKey {
    FileKind Kind;
    const char* Key;
};

constexpr KindKey kKeys[] = {
    {FileKind::Capture, "CaptureFolder"}, {FileKind::Log, "LogFolder"},   {FileKind::PrintToFile, "PrintFolder"},
    {FileKind::Text, "TextFolder"},       {FileKind::Send, "SendFolder"}, {FileKind::Selection, "SelectionFolder"},
};

// The enumerators count from 0 and serve as array indices, so a new kind needs a larger kKinds as
// well as a row in kKeys.
std::size_t IndexOf(FileKind kind)
{
    return static_cast<std::size_t>(kind);
}

} // namespace

void FileFolders::Read(TIniEditor& ini)
{
    TIniUpdate reading(ini);
    for (const KindKey& k : kKeys)
        kept_[IndexOf(k.Kind)] = ini.ReadStr(kOptions, QLatin1String(k.Key), QString());
    static_cast<void>(reading.Finish()); // reads only
}

void FileFolders::Save(TIniEditor& ini) const
{
    for (const KindKey& k : kKeys) {
        const QString& folder = chosen_[IndexOf(k.Kind)];
        if (folder.isEmpty())
            continue;
        if (const std::optional<QString> value = ExactProfileValue(ini, folder))
            ini.WriteStr(kOptions, QLatin1String(k.Key), *value);
    }
}

QString FileFolders::Folder(FileKind kind) const
{
    const QString& chosen = chosen_[IndexOf(kind)];
    if (!chosen.isEmpty())
        return chosen;
    const QString& kept = kept_[IndexOf(kind)];
    // A relative path is refused because its meaning would change with the working directory.
    if (kept.isEmpty() || !QDir::isAbsolutePath(kept) || !QFileInfo(kept).isDir())
        return {};
    return kept;
}

QString FileFolders::StartPath(FileKind kind, const QString& fileName) const
{
    const QString folder = Folder(kind);
    if (folder.isEmpty())
        return fileName;
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

void FileFolders::Chose(FileKind kind, const QString& path)
{
    if (path.isEmpty())
        return;
    // The file need not exist yet: choosing /a/b.log for writing gives /a.
    chosen_[IndexOf(kind)] = QFileInfo(path).absolutePath();
}
