// Replacing an INI file: what the file keeps (owner, group, mode, symbolic
// and hard links), when it is rewritten in place, how a failure leaves it,
// and the temporaries a crash leaves behind. The "not writable" cases run in
// a child process as nobody, since root may write anywhere.
#include "platform/ini/ProfileFile.h"

#include "platform/ini/ProfileTemporaries.h"
#include "tests/support/DeadProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Unprivileged.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Write(const std::string& path, const std::string& content)
{
    // The stream is a temporary that dies at the end of the statement, which flushes and closes
    // the file, so a read or stat on the next line sees the whole content.
    std::ofstream(path, std::ios::binary) << content;
}

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct stat StatOf(const std::string& path)
{
    // Zeroed first, so a failed stat hands back zeros instead of stray bytes. The check is EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Dot files are listed too, which is how a forgotten temporary shows up. The iterator gives names
// in no fixed order, so they are sorted to compare with a written-out list.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // nobody must be able to reach the folders made inside.
        ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
    }

    std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

    QTemporaryDir dir_;
};

// ---------------------------------------------------------------- users without the right to the folder

enum class Owner { None, Root, Nobody };

// The folder is made by root, so folderMode decides whether nobody may create or rename files
// there: 0755 forbids it, 0777 allows it. With Owner::None no file is made and fileMode is not
// used.
struct PermissionCase {
    const char* title;
    mode_t folderMode;
    Owner fileOwner;
    mode_t fileMode;
    bool saved;
    // A rename puts a new inode under the name, a rewrite in place keeps the old one. A refused
    // save also has true here when a file existed, as that file stays untouched.
    bool sameInode;     // rewritten in place
    uid_t ownerAfter;
};

void PrintTo(const PermissionCase& c, std::ostream* out)
{
    *out << c.title;
}

class ProfileFileAsNobody : public ProfileFileTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(ProfileFileAsNobody, SavesWhereTheFileMayBeWrittenAndKeepsItsOwner)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to set up files of two users";
    const PermissionCase& c = GetParam();
    const std::string folder = Path("folder");
    const std::string file = folder + "/Zandrel.ini";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // 111 bytes against the 10 of the new text, so a rewrite in place that forgot to cut the file
    // would leave a tail of semicolons for the content check to find.
    const std::string old = "[S]\nK=old\n" + std::string(100, ';') + "\n";
    if (c.fileOwner != Owner::None) {
        Write(file, old);
        const uid_t owner = c.fileOwner == Owner::Root ? 0 : kNobodyUid;
        ASSERT_EQ(::chown(file.c_str(), owner, owner == 0 ? 0 : kNobodyGid), 0);
        // Set outright, since the umask has already cut the mode the file was created with, for
        // example 0666 to 0644 under 022.
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const ino_t inodeBefore = c.fileOwner == Owner::None ? 0 : StatOf(file).st_ino;

    // ReplaceProfileFile returns an error or nothing, so an empty optional means success. What
    // happened to the file itself is read from the disk below.
    const bool saved = RunAsNobody([&] { return !ReplaceProfileFile(file, "[S]\nK=new\n").has_value(); });

    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(Entries(folder).size(), c.fileOwner == Owner::None && !c.saved ? 0u : 1u) << "no temporary stays";
    if (c.fileOwner == Owner::None && !c.saved)
        return;
    EXPECT_EQ(Content(file), c.saved ? "[S]\nK=new\n" : old);
    const struct stat after = StatOf(file);
    // When there was no file, inodeBefore is 0, which a created file does not get, so the
    // comparison gives the expected false.
    EXPECT_EQ(after.st_ino == inodeBefore, c.sameInode);
    EXPECT_EQ(after.st_uid, c.ownerAfter);
    if (c.fileOwner != Owner::None) {
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    }
}

// The fourth case is the subtle one: nobody could rename a new file into the 0777 folder, but that
// file would belong to nobody, who cannot give it to root. Writing into the old file keeps uid 0.
// In the fifth the saver already owns the file, so a rename loses nothing and is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileAsNobody,
    ::testing::Values(
        PermissionCase{"folder closed, file open: in place", 0755, Owner::Root, 0666, true, true, 0},
        PermissionCase{"folder and file closed: refused", 0755, Owner::Root, 0644, false, true, 0},
        PermissionCase{"folder closed, no file: refused", 0755, Owner::None, 0, false, false, 0},
        PermissionCase{"folder open, another's file: in place keeps the owner", 0777, Owner::Root, 0666, true, true,
                       0},
        PermissionCase{"folder open, own file: replaced", 0777, Owner::Nobody, 0640, true, false, kNobodyUid},
        PermissionCase{"folder open, no file: created", 0777, Owner::None, 0, true, false, kNobodyUid}));

// ---------------------------------------------------------------- what root keeps

TEST_F(ProfileFileTest, RootKeepsTheOwnerGroupAndModeOfAUsersFile)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "only root may give a file away";
    const std::string file = Path("Zandrel.ini");
    Write(file, "[S]\nK=1\n");
    ASSERT_EQ(::chown(file.c_str(), kNobodyUid, kNobodyGid), 0);
    // 0620 is no mode a usual umask would produce, so it survives only if it is carried over on
    // purpose.
    ASSERT_EQ(::chmod(file.c_str(), 0620), 0);
    const ino_t before = StatOf(file).st_ino;
    ASSERT_FALSE(ReplaceProfileFile(file, "[S]\nK=2\n").has_value());
    const struct stat after = StatOf(file);
    EXPECT_NE(after.st_ino, before) << "replaced by a rename";
    EXPECT_EQ(after.st_uid, kNobodyUid);
    EXPECT_EQ(after.st_gid, kNobodyGid);
    EXPECT_EQ(after.st_mode & 07777, 0620u);
    EXPECT_EQ(Content(file), "[S]\nK=2\n");
    // The user may still save it.
    EXPECT_TRUE(RunAsNobody([&] { return !ReplaceProfileFile(file, "[S]\nK=3\n").has_value(); }));
    EXPECT_EQ(Content(file), "[S]\nK=3\n");
}

// ---------------------------------------------------------------- links

TEST_F(ProfileFileTest, AHardLinkedFileIsRewrittenInPlaceForEveryName)
{
    const std::string file = Path("Zandrel.ini");
    const std::string other = Path("other-name.ini");
    // Longer than the first new text, and the second save below is longer again, so the rewrite
    // has to both shrink and grow the file.
    Write(file, "[S]\nK=a much longer old value than the new one\n");
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    // A rename would move only this name to a new inode and leave the other name with the old
    // content.
    ASSERT_FALSE(ReplaceProfileFile(file, "[S]\nK=2\n").has_value());
    EXPECT_EQ(Content(file), "[S]\nK=2\n");
    EXPECT_EQ(Content(other), "[S]\nK=2\n");
    EXPECT_EQ(StatOf(file).st_nlink, 2u);
    ASSERT_FALSE(ReplaceProfileFile(other, "[S]\nK=grown beyond the old length of the file\n").has_value());
    EXPECT_EQ(Content(file), "[S]\nK=grown beyond the old length of the file\n");
}

struct LinkCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> links; // name -> what it points to
    const char* written;  // the name the save is given
    const char* file;     // where the content must land
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.title;
}

class ProfileFileLinks : public ProfileFileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ProfileFileLinks, TheLinksStayAndTheFileTheyLeadToIsWritten)
{
    const LinkCase& c = GetParam();
    ASSERT_TRUE(std::filesystem::create_directory(Path("real")));
    for (const auto& [name, pointsTo] : c.links)
        std::filesystem::create_symlink(pointsTo, Path(name));
    ASSERT_FALSE(ReplaceProfileFile(Path(c.written), "[S]\nK=v\n").has_value());
    for (const auto& [name, pointsTo] : c.links) {
        // is_symlink and read_symlink look at the link itself, so a save that renamed a plain file
        // over it would fail here.
        EXPECT_TRUE(std::filesystem::is_symlink(Path(name))) << name;
        EXPECT_EQ(std::filesystem::read_symlink(Path(name)).string(), pointsTo);
    }
    EXPECT_EQ(Content(Path(c.file)), "[S]\nK=v\n");
    for (const std::string& name : Entries(Path("real")))
        EXPECT_NE(name.front(), '.') << "temporary left: " << name;
}

// A relative target counts from the folder that holds the link. The third case goes from
// dirlink/Zandrel.ini to real/Zandrel.ini, then to x.ini beside that link, so real/x.ini. Counted
// from the folder that holds dirlink, it would land one level too high.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileLinks,
    ::testing::Values(LinkCase{"dangling relative link", {{"Zandrel.ini", "real/made.ini"}}, "Zandrel.ini",
                               "real/made.ini"},
                      LinkCase{"chain of links", {{"Zandrel.ini", "hop.ini"}, {"hop.ini", "real/end.ini"}},
                               "Zandrel.ini", "real/end.ini"},
                      LinkCase{"link inside a linked folder", {{"dirlink", "real"}, {"real/Zandrel.ini", "x.ini"}},
                               "dirlink/Zandrel.ini", "real/x.ini"}));

TEST_F(ProfileFileTest, ALoopOfLinksIsRefused)
{
    std::filesystem::create_symlink("b.ini", Path("a.ini"));
    std::filesystem::create_symlink("a.ini", Path("b.ini"));
    const std::optional<FileError> error = ReplaceProfileFile(Path("a.ini"), "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, ELOOP);
    // is_symlink does not follow the link, so it works on a loop too. A save that gave up on
    // resolving and renamed over a.ini would have turned it into a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("a.ini")));
}

// ---------------------------------------------------------------- failures

TEST_F(ProfileFileTest, AFailedInPlaceWriteKeepsTheOldContentFromWhereItFailed)
{
    const std::string file = Path("Zandrel.ini");
    const std::string old(3000, 'o');
    Write(file, old);
    // The second name forces the rewrite in place; a save by rename would leave the old file whole
    // and show nothing about this path.
    ASSERT_EQ(::link(file.c_str(), Path("second").c_str()), 0);
    std::optional<FileError> error;
    {
        FileSizeLimit full(2000);
        ASSERT_TRUE(full.Active());
        error = ReplaceProfileFile(file, std::string(4000, 'n'));
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EFBIG);
    const std::string after = Content(file);
    // The old text has 3000 bytes, the new one 4000, and writing stops at 2000. Bytes 2000 to 2999
    // must still be the old ones, which rules out truncating the file before the write. The first
    // 2000 are not compared, since they may already be overwritten.
    ASSERT_EQ(after.size(), old.size()) << "never cut short";
    EXPECT_EQ(after.substr(2000), old.substr(2000));
    EXPECT_EQ(Entries(dir_.path().toStdString()), (std::vector<std::string>{"Zandrel.ini", "second"}));
}

TEST_F(ProfileFileTest, ContentBeyondTheReadLimitIsRefused)
{
    const std::string file = Path("Zandrel.ini");
    Write(file, "[S]\nK=1\n");
    // The limit is inclusive: one byte over is refused with the file untouched, while exactly the
    // limit is saved at the end of the test.
    const std::optional<FileError> error = ReplaceProfileFile(file, std::string(kMaxProfileFileSize + 1, ';'));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EFBIG);
    EXPECT_NE(DescribeFileError(*error).find("16 MiB"), std::string::npos);
    EXPECT_EQ(Content(file), "[S]\nK=1\n");
    EXPECT_FALSE(ReplaceProfileFile(file, std::string(kMaxProfileFileSize, ';')).has_value());
}

// ---------------------------------------------------------------- temporaries left by a crash

TEST_F(ProfileFileTest, StaleTemporariesOfGoneProcessesAreRemoved)
{
    const std::string dead = std::to_string(DeadProcessId());
    const std::string own = std::to_string(::getpid());
    Write(Path("Zandrel.ini"), "[S]\n");
    // A name is stale when it is a dot, the file name, ".tmp-", the id of a process that no longer
    // runs, a hyphen and a number.
    const std::vector<std::string> stale = {".Zandrel.ini.tmp-" + dead + "-0", ".Zandrel.ini.tmp-" + dead + "-17"};
    const std::vector<std::string> kept = {
        ".Zandrel.ini.tmp-" + own + "-3",   // this process may be writing it
        ".Zandrel.ini.tmp-1-0",             // pid 1 runs
        ".other.ini.tmp-" + dead + "-0",    // another file's
        ".Zandrel.ini.tmp-" + dead,         // not our form
        ".Zandrel.ini.tmp-" + dead + "-x",
        "Zandrel.ini.tmp-" + dead + "-0",
    };
    for (const std::string& name : stale)
        Write(Path(name), "half");
    for (const std::string& name : kept)
        Write(Path(name), "keep");
    // A folder whose name fits in every part; it must stay and must not be counted.
    ASSERT_TRUE(std::filesystem::create_directory(Path(".Zandrel.ini.tmp-" + dead + "-5")));

    EXPECT_EQ(RemoveStaleProfileTemporaries(Path("Zandrel.ini")), stale.size());
    std::vector<std::string> expected = kept;
    expected.push_back("Zandrel.ini");
    expected.push_back(".Zandrel.ini.tmp-" + dead + "-5");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir_.path().toStdString()), expected);
}

TEST_F(ProfileFileTest, TemporariesAreLookedForBesideTheFileALinkLeadsTo)
{
    ASSERT_TRUE(std::filesystem::create_directory(Path("real")));
    std::filesystem::create_symlink("real/Zandrel.ini", Path("Zandrel.ini"));
    // Only real/ holds a temporary, so a search beside the link would return 0. Link and file
    // share a name here, so the test fixes the folder, not which of the two names is used.
    const std::string stale = Path("real/.Zandrel.ini.tmp-" + std::to_string(DeadProcessId()) + "-0");
    Write(stale, "half");
    EXPECT_EQ(RemoveStaleProfileTemporaries(Path("Zandrel.ini")), 1u);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

} // namespace
