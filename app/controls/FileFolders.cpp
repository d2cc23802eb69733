#include "app/controls/FileFolders.h"

#include "app/controls/ProfileValue.h"
#include "kit/Korvanemisc.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kOptions = QStringLiteral("Options");

QString KeyOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Capture:
        return QStringLiteral("CaptureFolder");
    case FileKind::Log:
        return QStringLiteral("LogFolder");
    case FileKind::PrintToFile:
        return QStringLiteral("PrintFolder");
    case FileKind::Text:
        return QStringLiteral("TextFolder");
    }
    return {};
}

constexpr FileKind kAllKinds[] = {FileKind::Capture, FileKind::Log, FileKind::PrintToFile, FileKind::Text};

std::size_t IndexOf(FileKind kind)
{
    return static_cast<std::size_t>(kind);
}

} // namespace

void FileFolders::Read(TIniEditor& ini)
{
    TIniUpdate reading(ini);
    for (const FileKind kind : kAllKinds)
        kept_[IndexOf(kind)] = ini.ReadStr(kOptions, KeyOf(kind), QString());
    static_cast<void>(reading.Finish()); // reads only
}

void FileFolders::Save(TIniEditor& ini) const
{
    for (const FileKind kind : kAllKinds) {
        const QString& folder = chosen_[IndexOf(kind)];
        if (folder.isEmpty())
            continue;
        if (const std::optional<QString> value = ExactProfileValue(ini, folder))
            ini.WriteStr(kOptions, KeyOf(kind), *value);
    }
}

QString FileFolders::Folder(FileKind kind) const
{
    const QString& chosen = chosen_[IndexOf(kind)];
    if (!chosen.isEmpty())
        return chosen;
    const QString& kept = kept_[IndexOf(kind)];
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
    chosen_[IndexOf(kind)] = QFileInfo(path).absolutePath();
}
