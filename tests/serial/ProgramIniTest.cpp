#include "serial/ProgramIni.h"

#include "kit/Korvanemisc.h"
#include "platform/gui/ExecutablePath.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <filesystem>
#include <sys/stat.h>

namespace {

struct TPlaceCase {
    const char* Title;
    const char* ExecutableFolder;
    bool FileBeside;
    bool FolderWritable;
    std::map<std::string, std::string> Environment;
    const char* Expected;
};

class ProgramIniTest : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(ProgramIniTest, ChoosesTheFolder)
{
    const TPlaceCase& c = GetParam();
    const std::string beside = std::string(c.ExecutableFolder) + "Zandrel.ini";
    const TIniPlaces places{
        c.ExecutableFolder,
        [&](const std::string& path) { return c.FileBeside && path == beside; },
        [&](const std::string& folder) { return c.FolderWritable && folder == c.ExecutableFolder; },
        [&](const char* name) -> const char* {
            const auto it = c.Environment.find(name);
            return it == c.Environment.end() ? nullptr : it->second.c_str();
        },
    };
    const TProgramIni ini = ChooseProgramIni(places);
    EXPECT_EQ(ini.Path, c.Expected) << c.Title;
    EXPECT_EQ(ini.PerUser, ini.Path != beside) << c.Title;
}

const TPlaceCase kCases[] = {
    {"writable program folder", "/opt/zandrel/", false, true, {{"HOME", "/home/lab"}}, "/opt/zandrel/Zandrel.ini"},
    {"read-only folder that holds the file", "/opt/zandrel/", true, false, {{"HOME", "/home/lab"}},
     "/opt/zandrel/Zandrel.ini"},
    {"read-only folder without the file", "/usr/bin/", false, false, {{"HOME", "/home/lab"}},
     "/home/lab/.config/zandrel/Zandrel.ini"},
    {"XDG_CONFIG_HOME wins over HOME", "/usr/bin/", false, false,
     {{"HOME", "/home/lab"}, {"XDG_CONFIG_HOME", "/srv/conf"}}, "/srv/conf/zandrel/Zandrel.ini"},
    {"a relative XDG_CONFIG_HOME is ignored", "/usr/bin/", false, false,
     {{"HOME", "/home/lab"}, {"XDG_CONFIG_HOME", "conf"}}, "/home/lab/.config/zandrel/Zandrel.ini"},
    {"an empty XDG_CONFIG_HOME is ignored", "/usr/bin/", false, false,
     {{"HOME", "/home/lab"}, {"XDG_CONFIG_HOME", ""}}, "/home/lab/.config/zandrel/Zandrel.ini"},
    {"unknown program folder", "", false, false, {{"HOME", "/home/lab"}}, "/home/lab/.config/zandrel/Zandrel.ini"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramIniTest, ::testing::ValuesIn(kCases));

} // namespace

TEST(ProgramIni, CreateIniFolderMakesTheMissingFoldersOfThePerUserFileOnly)
{
    char pattern[] = "/tmp/zandrel-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    struct stat st {};
    CreateIniFolder({root + "/beside/Zandrel.ini", false});
    EXPECT_NE(::stat((root + "/beside").c_str(), &st), 0) << "no folder is made beside the program";

    const TProgramIni ini{root + "/home/.config/zandrel/Zandrel.ini", true};
    CreateIniFolder(ini);
    ASSERT_EQ(::stat((root + "/home/.config/zandrel").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(::stat(ini.Path.c_str(), &st), 0) << "only the folder is made";
    CreateIniFolder(ini);   // again: nothing to do
    std::filesystem::remove_all(root);
}

// The INI component follows the choice: the file beside the program by its
// name in the application's folder, the per-user file by its full path.
TEST(ProgramIni, PointsTheIniComponentAtTheChosenFile)
{
    struct Case {
        const char* title;
        TProgramIni ini;
        QString fileName;
        TFileLocation location;
        QString path;
    };
    const QString beside = QFile::decodeName(QByteArray::fromStdString(ExecutableFolder())) + "Zandrel.ini";
    const Case cases[] = {
        {"beside the program", {ExecutableFolder() + "Zandrel.ini", false}, QStringLiteral("Zandrel.ini"),
         ApplicationPath, beside},
        {"per user", {"/home/lab/.config/zandrel/Zandrel.ini", true},
         QStringLiteral("/home/lab/.config/zandrel/Zandrel.ini"), PathInFileName,
         QStringLiteral("/home/lab/.config/zandrel/Zandrel.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TIniEditor editor;
        // A component that pointed elsewhere before.
        editor.SetFileName(QStringLiteral("/elsewhere/other.ini"));
        editor.SetFileLocation(WindowsPath);
        PointAtProgramIni(editor, c.ini);
        EXPECT_EQ(editor.FileName(), c.fileName);
        EXPECT_EQ(editor.FileLocation(), c.location);
        EXPECT_EQ(editor.IniFilePath(), c.path);
        EXPECT_EQ(QFile::encodeName(editor.IniFilePath()).toStdString(), c.ini.Path);
    }
}

TEST(ProgramIni, ASaveMakesThePerUserFolderOnlyWhileTheComponentPointsThere)
{
    char pattern[] = "/tmp/zandrel-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const TProgramIni ini{root + "/home/.config/zandrel/Zandrel.ini", true};
    const std::string folder = root + "/home/.config/zandrel";
    struct stat st {};

    TIniEditor editor;
    editor.SetFileName(QFile::decodeName(QByteArray::fromStdString(root + "/test.ini")));
    editor.SetFileLocation(PathInFileName);
    PrepareProgramIniSave(editor, ini);
    EXPECT_NE(::stat(folder.c_str(), &st), 0) << "the component points elsewhere";

    PointAtProgramIni(editor, ini);
    PrepareProgramIniSave(editor, ini);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_NE(::stat(ini.Path.c_str(), &st), 0) << "only the folder is made";
    std::filesystem::remove_all(root);
}
