#include "serial/ProgramIni.h"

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
