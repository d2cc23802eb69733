// The folder of each kind of file: chosen in this run, kept in the session
// file's Options section, and given back only while it exists.
#include "app/controls/FileFolders.h"

#include "kit/Korvanemisc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary folder and an INI path of its own, so a folder saved by one test is
// not read by another.
class FileFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(dir.isValid());
        ini.SetFileName(dir.filePath(QStringLiteral("Zandrel.ini")));
    }

    // Makes the folder on disk as well as naming it, because a folder read back from the INI file
    // is returned only if it exists.
    QString Sub(const QString& name)
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name));
        return QDir(dir.path()).filePath(name);
    }

    // Reads the file from disk rather than through ini, so the checks see what was really written.
    // A file that cannot be opened reads as empty.
    QByteArray File() const
    {
        QFile file(ini.IniFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before ini, so it is destroyed after it and the folder outlives the editor that
    // points into it.
    QTemporaryDir dir;
    TIniEditor ini;
};

TEST_F(FileFoldersTest, EachKindKeepsTheFolderOfTheFileLastChosenForIt)
{
    // Each kind has its own key and folder name, so two kinds that were mixed up would show.
    const struct {
        FileKind kind;
        const char* key;
        const char* folder;
    } kinds[] = {
        {FileKind::Capture, "CaptureFolder", "captures"}, {FileKind::Log, "LogFolder", "logs"},
        {FileKind::PrintToFile, "PrintFolder", "prints"}, {FileKind::Text, "TextFolder", "rows"},
        {FileKind::Send, "SendFolder", "sent"},           {FileKind::Selection, "SelectionFolder", "selections"},
    };
    FileFolders folders;
    folders.Read(ini);
    for (const auto& k : kinds) {
        EXPECT_EQ(folders.Folder(k.kind), QString()) << k.key << ": none known yet";
        EXPECT_EQ(folders.StartPath(k.kind, QStringLiteral("a.txt")), QStringLiteral("a.txt"));
    }
    // All kinds are chosen before one is checked, so a choice that overwrote another kind's folder
    // would be noticed below.
    for (const auto& k : kinds)
        folders.Chose(k.kind, QDir(Sub(QLatin1String(k.folder))).filePath(QStringLiteral("file")));
    for (const auto& k : kinds) {
        const QString folder = QDir(dir.path()).filePath(QLatin1String(k.folder));
        EXPECT_EQ(folders.Folder(k.kind), folder) << k.key;
        EXPECT_EQ(folders.StartPath(k.kind, QStringLiteral("a.txt")), folder + QStringLiteral("/a.txt"));
        EXPECT_EQ(folders.StartPath(k.kind), folder);
    }
    folders.Save(ini);
    // A fresh object that reads the same INI file stands for the next run of the program.
    FileFolders next;
    next.Read(ini);
    for (const auto& k : kinds) {
        const QString folder = QDir(dir.path()).filePath(QLatin1String(k.folder));
        EXPECT_TRUE(File().contains(QByteArray(k.key) + '=' + folder.toUtf8())) << File().toStdString();
        EXPECT_EQ(next.Folder(k.kind), folder) << k.key << " in the next run";
    }
}

TEST_F(FileFoldersTest, ARelativeChoiceIsTheWorkingDirectorysAndAGoneFolderIsNone)
{
    FileFolders folders;
    // The name has no folder part, so it is resolved against the working directory. The file
    // itself need not exist.
    folders.Chose(FileKind::Log, QStringLiteral("chan1.log"));
    EXPECT_EQ(folders.Folder(FileKind::Log), QDir::currentPath());
    folders.Chose(FileKind::Log, QString());
    EXPECT_EQ(folders.Folder(FileKind::Log), QDir::currentPath()) << "a cancelled dialog changes nothing";

    const QString gone = Sub(QStringLiteral("gone"));
    folders.Chose(FileKind::Capture, QDir(gone).filePath(QStringLiteral("c.pcapng")));
    // Saved while the folder still exists; it is removed afterwards, so the key names a folder
    // that has gone.
    folders.Save(ini);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    FileFolders next;
    next.Read(ini);
    EXPECT_EQ(next.Folder(FileKind::Capture), QString()) << "the dialog opens where it would without one";
    // Nothing was chosen on this object, so saving must leave the key alone even though Folder()
    // gave nothing for it.
    next.Save(ini);
    EXPECT_TRUE(File().contains("CaptureFolder=")) << "kept for when it comes back";
}

TEST_F(FileFoldersTest, OnlyKindsChosenInThisRunAreWrittenAndEachReadsBackWhole)
{
    QFile file(ini.IniFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Options]\nLogFolder=/by/hand\n");
    file.close();
    // The name ends in a blank, which would be lost on reading unless the value is written in
    // quotes.
    const QString blank = Sub(QStringLiteral("prints "));
    FileFolders folders;
    folders.Read(ini);
    folders.Chose(FileKind::PrintToFile, QDir(blank).filePath(QStringLiteral("out.pdf")));
    // The folder is 301 characters long, a slash and 300 letters, which is over the 255 bytes that
    // a value can have and still read back.
    folders.Chose(FileKind::Text, QLatin1Char('/') + QString(300, QLatin1Char('x')) + QStringLiteral("/rows.txt"));
    folders.Save(ini);
    EXPECT_TRUE(File().contains("LogFolder=/by/hand")) << "not chosen: left as it was";
    EXPECT_FALSE(File().contains("TextFolder")) << "too long to read back: this run only";
    // This folder was never made on disk: a choice from this run is returned without the existence
    // check that a folder read from the file gets.
    EXPECT_EQ(folders.Folder(FileKind::Text), QLatin1Char('/') + QString(300, QLatin1Char('x')));
    FileFolders next;
    next.Read(ini);
    EXPECT_EQ(next.Folder(FileKind::PrintToFile), blank) << "the trailing blank kept";
}

} // namespace
