/*
 * Tests where the program keeps its INI file and how writes reach it. The choice of place is
 * tested with faked answers about folders and environment; the folder checks, the
 * installed-program test and the writes use real folders under a temporary root. The chosen
 * TProgramIni carries path, per-user flag and refusal, and is handed on to the functions that make
 * the folder, point the INI component at the file and write it. Some tests give folders to another
 * user or require root, so they pass only in a run with root's rights.
 */
#include "serial/ProgramIni.h"

#include "kit/Korvanemisc.h"
#include "platform/gui/ExecutablePath.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One imagined machine: the three flags say what holds for the program's folder, and the rest says
// what the environment and the password database would answer.
struct TPlaceCase {
    const char* Title;
    const char* ExecutableFolder;
    bool FileBeside;
    bool FolderWritable;
    bool Installed;
    std::map<std::string, std::string> Environment;
    const char* PasswordHome;
    const char* Expected; // "" for a refusal
};

class ProgramIniTest : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(ProgramIniTest, ChoosesTheFolder)
{
    const TPlaceCase& c = GetParam();
    // The folder carries its own trailing slash, so the file name is appended directly. For an
    // unknown folder, given as "", this is the bare file name.
    const std::string beside = std::string(c.ExecutableFolder) + "Zandrel.ini";
    // Each predicate says yes only for the exact path expected, so a question about a wrong path
    // is answered with no and shows up as a wrong choice. Nothing here touches the disk or the
    // real environment.
    const TIniPlaces places{
        c.ExecutableFolder,
        [&](const std::string& path) { return c.FileBeside && path == beside; },
        [&](const std::string& folder) { return c.FolderWritable && folder == c.ExecutableFolder; },
        [&](const std::string& folder) { return c.Installed && folder == c.ExecutableFolder; },
        [&](const char* name) -> const char* {
            // A variable that is not set gives a null pointer, one set to nothing gives "", as
            // getenv does. The table has rows for both, so the two must stay distinct.
            const auto it = c.Environment.find(name);
            return it == c.Environment.end() ? nullptr : it->second.c_str();
        },
        [&] { return std::string(c.PasswordHome); },
    };
    const TProgramIni ini = ChooseProgramIni(places);
    EXPECT_EQ(ini.Path, c.Expected) << c.Title;
    // Any path other than the one beside the program counts as per-user, and so does the empty
    // path of a refusal.
    EXPECT_EQ(ini.PerUser, ini.Path != beside) << c.Title;
    // A path and a refusal exclude each other in these cases: a refusal text is expected exactly
    // when no path is.
    EXPECT_EQ(ini.Refusal.empty(), c.Expected[0] != '\0') << c.Title;
}

const std::map<std::string, std::string> kHome{{"HOME", "/home/lab"}};

// The rows fix an order of choice. A file already beside the program wins, even in a read-only or
// installed folder; without one, the folder is taken only if it is writable and not an installed
// one. After that come XDG_CONFIG_HOME, then HOME plus .config, each only when absolute, and last
// the password database's home. So HOME "lab" is passed over and "/var/lib/lab/" gives
// /var/lib/lab/.config/zandrel/Zandrel.ini, without a doubled slash.
const TPlaceCase kCases[] = {
    {"writable program folder", "/opt/zandrel/", false, true, false, kHome, "", "/opt/zandrel/Zandrel.ini"},
    {"read-only folder that holds the file", "/opt/zandrel/", true, false, false, kHome, "",
     "/opt/zandrel/Zandrel.ini"},
    {"read-only folder without the file", "/usr/bin/", false, false, true, kHome, "",
     "/home/lab/.config/zandrel/Zandrel.ini"},
    {"installed program run by root: never beside itself", "/usr/bin/", false, true, true, kHome, "",
     "/home/lab/.config/zandrel/Zandrel.ini"},
    {"installed program with a file kept beside it", "/usr/local/bin/", true, true, true, kHome, "",
     "/usr/local/bin/Zandrel.ini"},
    {"XDG_CONFIG_HOME wins over HOME",
     "/usr/bin/",
     false,
     false,
     true,
     {{"HOME", "/home/lab"}, {"XDG_CONFIG_HOME", "/srv/conf"}},
     "",
     "/srv/conf/zandrel/Zandrel.ini"},
    {"a relative XDG_CONFIG_HOME is ignored",
     "/usr/bin/",
     false,
     false,
     true,
     {{"HOME", "/home/lab"}, {"XDG_CONFIG_HOME", "conf"}},
     "",
     "/home/lab/.config/zandrel/Zandrel.ini"},
    {"an empty XDG_CONFIG_HOME is ignored",
     "/usr/bin/",
     false,
     false,
     true,
     {{"HOME", "/home/lab"}, {"XDG_CONFIG_HOME", ""}},
     "",
     "/home/lab/.config/zandrel/Zandrel.ini"},
    {"unknown program folder", "", false, false, false, kHome, "", "/home/lab/.config/zandrel/Zandrel.ini"},
    {"HOME unset: the password database's home",
     "/usr/bin/",
     false,
     false,
     true,
     {},
     "/var/lib/lab",
     "/var/lib/lab/.config/zandrel/Zandrel.ini"},
    {"a relative HOME: the password database's home",
     "/usr/bin/",
     false,
     false,
     true,
     {{"HOME", "lab"}},
     "/var/lib/lab/",
     "/var/lib/lab/.config/zandrel/Zandrel.ini"},
    {"HOME unset and no home in the password database", "/usr/bin/", false, false, true, {}, "", ""},
    {"no home, but XDG_CONFIG_HOME",
     "/usr/bin/",
     false,
     false,
     true,
     {{"XDG_CONFIG_HOME", "/srv/conf"}},
     "",
     "/srv/conf/zandrel/Zandrel.ini"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramIniTest, ::testing::ValuesIn(kCases));

} // namespace

namespace {

// A private folder under /tmp, removed at the end.
class TempRoot {
public:
    TempRoot()
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zandrel-ini-XXXXXX";
        // On failure the path stays empty, and a constructor cannot use ASSERT. Each test
        // therefore checks Path() first; otherwise its folders would be made directly under the
        // file system's root.
        if (::mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~TempRoot()
    {
        // remove_all deletes a symbolic link itself and does not follow it, so links planted by a
        // test do not lead the clean-up elsewhere.
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    // A copy would remove the same folder a second time, and possibly while the other object is
    // still in use.
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const std::string& Path() const { return path_; }
    std::string Make(const std::string& name, mode_t mode) const
    {
        const std::string folder = path_ + "/" + name;
        // Missing parents are made too, but only the last folder gets the wanted mode. The chmod
        // that follows is needed because the umask trims the mode of a new folder, so 0777 would
        // usually end as 0755.
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), mode);
        return folder;
    }

private:
    std::string path_;
};

// Stands for somebody other than the user running the tests. The expected text "uid 65534" in a
// case below repeats the number, so both must change together.
constexpr uid_t kOtherUser = 65534;

bool Exists(const std::string& path)
{
    // lstat does not follow a link in the last place, so a dangling symbolic link still counts as
    // existing.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened and an empty file both give "", which is enough for comparing
    // with expected text that is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

TEST(ProgramIni, CreateIniFolderMakesTheMissingFoldersOfThePerUserFileOnly)
{
    TempRoot root;
    ASSERT_FALSE(root.Path().empty());
    struct stat st {};
    // With the per-user flag off, the call reports success and makes nothing, although the folder
    // is missing.
    EXPECT_EQ(CreateIniFolder({root.Path() + "/beside/Zandrel.ini", false, {}}), std::nullopt);
    EXPECT_FALSE(Exists(root.Path() + "/beside")) << "no folder is made beside the program";

    const TProgramIni ini{root.Path() + "/home/.config/zandrel/Zandrel.ini", true, {}};
    EXPECT_EQ(CreateIniFolder(ini), std::nullopt);
    ASSERT_EQ(::stat((root.Path() + "/home/.config/zandrel").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask strips the file type bits from st_mode. What remains must be 0700, since a folder
    // open to writing by others would later be rejected by PerUserFolderProblem.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(Exists(ini.Path)) << "only the folder is made";
    EXPECT_EQ(CreateIniFolder(ini), std::nullopt) << "again: nothing to do";

    // A file where a folder must go.
    QFile blocker(QString::fromStdString(root.Path() + "/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where a parent folder is needed, so the system answers ENOTDIR. The
    // problem text must carry both the folder and the system's words for the error.
    const std::optional<std::string> problem =
        CreateIniFolder({root.Path() + "/file/zandrel/Zandrel.ini", true, {}});
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(root.Path() + "/file/zandrel"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("Not a directory"), std::string::npos) << *problem;
}

// The per-user folder is used only when it is a real folder of the user's
// own that nobody else may write.
TEST(ProgramIni, PerUserFolderProblemNamesTheFolderAndWhatIsWrong)
{
    TempRoot root;
    ASSERT_FALSE(root.Path().empty());
    const uid_t me = ::geteuid();
    const std::string others = root.Make("others", 0777);
    // Giving a folder to another user needs root's rights, so without them the test ends here with
    // a failure.
    ASSERT_EQ(::chown(others.c_str(), kOtherUser, kOtherUser), 0);
    const std::string link = root.Path() + "/link";
    // The target is itself foreign and open to everybody, yet the expected problem is the link.
    // The check must therefore look at the link before it judges what the link points to.
    ASSERT_EQ(::symlink(others.c_str(), link.c_str()), 0);
    const std::string file = root.Path() + "/plain";
    QFile plain(QString::fromStdString(file));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    const std::string ownedByOther = root.Make("owned", 0700);
    ASSERT_EQ(::chown(ownedByOther.c_str(), kOtherUser, kOtherUser), 0);

    struct Case {
        const char* title;
        std::string folder;
        const char* problem; // "" when the folder may be used
    };
    // What counts is the write bits for group and others, 0022. Mode 0755 has neither and passes,
    // 0770 has 0020 and 0707 has 0002, so both are turned down. A missing folder is no problem,
    // because it can still be made with the right mode.
    const Case cases[] = {
        {"a private folder of the user's own", root.Make("mine", 0700), ""},
        {"one that others may read", root.Make("readable", 0755), ""},
        {"a folder not made yet", root.Path() + "/missing", ""},
        {"a symbolic link to another user's open folder", link, "is a symbolic link"},
        {"a file", file, "is not a folder"},
        {"another user's folder", ownedByOther, "belongs to another user (uid 65534)"},
        {"a folder the group may write", root.Make("group", 0770), "may be written by other users (mode 0770)"},
        {"a folder everybody may write", root.Make("world", 0707), "may be written by other users (mode 0707)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string problem = PerUserFolderProblem(c.folder, me);
        // An empty expectation means the folder may be used, and then the whole answer must be
        // empty. It needs its own branch because a search for "" would succeed in any text.
        if (c.problem[0] == '\0') {
            EXPECT_EQ(problem, "");
            continue;
        }
        EXPECT_NE(problem.find(c.folder), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

// An installed program: the bin folder of the build's prefix, or a folder of
// PATH owned by root (found also through a link on PATH).
TEST(ProgramIni, IsInstalledFolderKnowsThePrefixAndRootsFoldersOnPath)
{
    TempRoot root;
    ASSERT_FALSE(root.Path().empty());
    ASSERT_EQ(::geteuid(), 0u) << "the folders of the cases are root's when made by root";
    const std::string prefixBin = root.Make("prefix/bin", 0755);
    const std::string rootBin = root.Make("root-bin", 0755);
    const std::string userBin = root.Make("user-bin", 0755);
    ASSERT_EQ(::chown(userBin.c_str(), kOtherUser, kOtherUser), 0);
    const std::string elsewhere = root.Make("elsewhere", 0755);
    const std::string linkToRootBin = root.Path() + "/bin-link";
    ASSERT_EQ(::symlink(rootBin.c_str(), linkToRootBin.c_str()), 0);

    struct Case {
        const char* title;
        std::string folder;
        std::string path;
        bool installed;
    };
    // PATH holds four entries: a relative one, the user's folder, an empty one between the two
    // colons, and the link with a trailing slash. The relative and empty entries must do no harm,
    // and root-bin is found only if the link is resolved and the slash ignored.
    const std::string path = "relative:" + userBin + "::" + linkToRootBin + "/";
    // The prefix's folder counts without being on PATH. Any other folder needs both conditions,
    // which is why root-bin fails when off PATH and user-bin fails when on it.
    const Case cases[] = {
        {"the prefix's bin folder, not on PATH", prefixBin + "/", "/usr/bin", true},
        {"root's folder on PATH through a link", rootBin + "/", path, true},
        {"root's folder off PATH", rootBin + "/", "/usr/bin:/bin", false},
        {"a user's folder on PATH", userBin + "/", path, false},
        {"a folder elsewhere", elsewhere + "/", path, false},
        {"no PATH", elsewhere + "/", "", false},
        {"a folder that is not there", root.Path() + "/gone/", path, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(IsInstalledFolder(c.folder, prefixBin, c.path.c_str()), c.installed);
    }
    // A null PATH means the variable is not set, as opposed to the empty string in the table, and
    // it must be accepted too.
    EXPECT_FALSE(IsInstalledFolder(elsewhere + "/", prefixBin, nullptr));
}

// The INI component follows the choice: the file beside the program by its
// name in the application's folder, the per-user file by its full path, a
// refusal by a path where nothing can be read or made.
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
    // The refused case keeps its real path in the TProgramIni, but the component gets a path below
    // /dev/null. That is a device and not a folder, so opening or creating anything under it
    // fails, even for root.
    const Case cases[] = {
        {"beside the program",
         {ExecutableFolder() + "Zandrel.ini", false, {}},
         QStringLiteral("Zandrel.ini"),
         ApplicationPath,
         beside},
        {"per user",
         {"/home/lab/.config/zandrel/Zandrel.ini", true, {}},
         QStringLiteral("/home/lab/.config/zandrel/Zandrel.ini"),
         PathInFileName,
         QStringLiteral("/home/lab/.config/zandrel/Zandrel.ini")},
        {"refused",
         {"/home/lab/.config/zandrel/Zandrel.ini", true, "a symbolic link"},
         QStringLiteral("/dev/null/Zandrel.ini"),
         PathInFileName,
         QStringLiteral("/dev/null/Zandrel.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TIniEditor editor;
        // A component that pointed elsewhere before.
        editor.SetFileName(QStringLiteral("/elsewhere/other.ini"));
        // The old location has to be replaced together with the name, since the same name leads to
        // another file under another location.
        editor.SetFileLocation(WindowsPath);
        PointAtProgramIni(editor, c.ini);
        EXPECT_EQ(editor.FileName(), c.fileName);
        EXPECT_EQ(editor.FileLocation(), c.location);
        EXPECT_EQ(editor.IniFilePath(), c.path);
        // Code that reads the file without the component must reach the same place, also after a
        // refusal.
        EXPECT_EQ(QFile::encodeName(editor.IniFilePath()).toStdString(), ReadablePath(c.ini));
    }
}

// The description has three forms: the plain path, the path with the reason it is not used, and
// "none" with the reason when there is no path at all.
TEST(ProgramIni, DescribesTheFileWithItsRefusal)
{
    EXPECT_EQ(DescribeProgramIni({"/h/.config/zandrel/Zandrel.ini", true, {}}), "/h/.config/zandrel/Zandrel.ini");
    EXPECT_EQ(DescribeProgramIni({"/h/.config/zandrel/Zandrel.ini", true, "why"}),
              "/h/.config/zandrel/Zandrel.ini (not used: why)");
    EXPECT_EQ(DescribeProgramIni({"", true, "no home"}), "none (no home)");
}

// Every write of the file goes through WriteProgramIni: the per-user folder is
// made on the way (a new HOME), a refusal or a folder that cannot be made
// fails the write with the reason, before anything is written.
TEST(ProgramIni, AWriteMakesThePerUserFolderOrSaysWhyItCannot)
{
    TempRoot root;
    ASSERT_FALSE(root.Path().empty());
    const std::string others = root.Make("others", 0777);
    // The link leads to a folder that everybody may write, and its TProgramIni has no refusal. So
    // the write itself must check the folder again and not rely on the choice made at the start.
    const std::string link = root.Path() + "/planted";
    ASSERT_EQ(::symlink(others.c_str(), link.c_str()), 0);

    struct Case {
        const char* title;
        TProgramIni ini;
        const char* reason; // "" for a write that succeeds
    };
    const Case cases[] = {
        {"a new home", {root.Path() + "/home/.config/zandrel/Zandrel.ini", true, {}}, ""},
        {"refused at start",
         {root.Path() + "/refused/Zandrel.ini", true, "the folder is a symbolic link"},
         "the folder is a symbolic link"},
        {"planted after the start", {link + "/Zandrel.ini", true, {}}, "is a symbolic link"},
        {"no home", {"", true, "there is no home folder"}, "there is no home folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TIniEditor editor;
        PointAtProgramIni(editor, c.ini);
        // The function passed in only makes the changes. The file's text is compared while the
        // editor is still alive, so WriteProgramIni must have saved it before returning.
        const std::optional<TIniWriteError> error = WriteProgramIni(editor, c.ini, [](TIniEditor& ini) {
            ini.WriteStr(QStringLiteral("Ports"), "COM7", "null-modem:COM8");
        });
        if (c.reason[0] == '\0') {
            // The streamed text is evaluated only if the comparison fails, which is when error
            // holds a value.
            EXPECT_EQ(error, std::nullopt) << error->Reason.toStdString();
            EXPECT_EQ(FileText(c.ini.Path), "[Ports]\nCOM7=null-modem:COM8\n");
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->Reason.contains(QString::fromLatin1(c.reason))) << error->Reason.toStdString();
        // Without a home there is no path, so there is no file name to compare.
        if (!c.ini.Path.empty()) {
            EXPECT_EQ(error->FileName.toStdString(), c.ini.Path);
        }
        EXPECT_FALSE(Exists(c.ini.Path)) << "nothing is written";
    }
    // Looks into the link's target directly, so a file that got through the link would be found
    // under its real path.
    EXPECT_FALSE(Exists(others + "/Zandrel.ini")) << "nothing reaches the planted folder";
    // A refusal must stop the write before the folder is made, so not even an empty folder may
    // remain.
    EXPECT_FALSE(Exists(root.Path() + "/refused"));
}

// A component pointed elsewhere (a test's file) is written as it is.
TEST(ProgramIni, AWriteOfAComponentPointedElsewhereLeavesTheProgramFolderAlone)
{
    TempRoot root;
    ASSERT_FALSE(root.Path().empty());
    // This per-user choice would have its folder made by a write, but the editor below points at
    // another file, so the choice must have no effect.
    const TProgramIni ini{root.Path() + "/home/.config/zandrel/Zandrel.ini", true, {}};
    TIniEditor editor;
    editor.SetFileName(QString::fromStdString(root.Path() + "/test.ini"));
    editor.SetFileLocation(PathInFileName);
    EXPECT_EQ(WriteProgramIni(editor, ini, [](TIniEditor& e) { e.WriteBool("Options", "Hints", false); }),
              std::nullopt);
    EXPECT_EQ(FileText(root.Path() + "/test.ini"), "[Options]\nHints=False\n");
    EXPECT_FALSE(Exists(root.Path() + "/home"));
}
