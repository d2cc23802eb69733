// The private-profile file functions on real files: missing files, kept line
// ends and comments, truncation, garbage files, and writes that must fail
// without touching the old file.
#include "platform/ini/PrivateProfile.h"

#include "platform/ini/ProfileFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {

// Runs the profile functions on real files in a temporary folder of each test's own and compares
// the bytes left on disk, since line ends and comments matter as much as values. Files are
// prepared and read back with plain streams, not with the functions under test. The commit hook is
// shared by the whole process: it is asked before a finished temporary file replaces the old one
// and can refuse. It is therefore cleared after each test, or a refusal would leak into the next.
class PrivateProfileTest : public ::testing::Test {
protected:
    void TearDown() override { SetProfileCommitHook(nullptr); }

    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }

    static void Write(const std::string& path, const std::string& content)
    {
        // Binary mode keeps "\r\n" as written. The unnamed stream closes at the end of the
        // statement, so the file is complete when the caller goes on.
        std::ofstream(path, std::ios::binary) << content;
    }

    static std::string Content(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Shows whether a failed write left a temporary file behind. The names are sorted because a
    // directory is listed in no fixed order.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path().toStdString()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir_;
};

TEST_F(PrivateProfileTest, MissingFileGivesDefaultsAndEmptyLists)
{
    const std::string path = Path("none.ini");
    EXPECT_EQ(ReadProfileString("S", "K", "dflt", 256, path), "dflt");
    EXPECT_TRUE(ProfileKeys("S", 32000, path).empty());
    EXPECT_TRUE(ProfileSectionNames(32000, path).empty());
    // Deleting from a missing file counts as success, as there is nothing left to remove.
    EXPECT_TRUE(DeleteProfileKey("S", "K", path));
    EXPECT_TRUE(DeleteProfileSection("S", path));
    EXPECT_FALSE(std::filesystem::exists(path)) << "deleting must not create the file";
}

TEST_F(PrivateProfileTest, WriteCreatesFileThenReadsBackCaseInsensitively)
{
    const std::string path = Path("new.ini");
    ASSERT_TRUE(WriteProfileString("Sessions", "noname", " ", path));
    ASSERT_TRUE(WriteProfileString("noname", "Port1", "3", path));
    // Finds the section and key in spite of the letter case and changes the value in place; the
    // file keeps the first spelling, "Port1".
    ASSERT_TRUE(WriteProfileString("NONAME", "port1", "4", path));
    ASSERT_TRUE(WriteProfileString("noname", "Baud1", "6", path));
    EXPECT_EQ(Content(path), "[Sessions]\nnoname= \n[noname]\nPort1=4\nBaud1=6\n");
    EXPECT_EQ(ReadProfileString("noName", "PORT1", "0", 256, path), "4");
    EXPECT_EQ(ProfileKeys("NoName", 32000, path), (std::vector<std::string>{"Port1", "Baud1"}));
    EXPECT_EQ(ProfileSectionNames(32000, path), (std::vector<std::string>{"Sessions", "noname"}));
}

TEST_F(PrivateProfileTest, WindowsFileKeepsLineEndsAndComments)
{
    const std::string path = Path("win.ini");
    Write(path, "; settings\r\n[Options]\r\nHints=True\r\n\r\n[Keep]\r\nx=1\r\n");
    ASSERT_TRUE(WriteProfileString("options", "hints", "False", path));
    ASSERT_TRUE(WriteProfileString("Options", "More", "1", path));
    ASSERT_TRUE(WriteProfileString("Fresh", "k", "v", path));
    ASSERT_TRUE(DeleteProfileKey("Keep", "x", path));
    // The new key follows the last key of its section, ahead of the blank line. The new section
    // goes to the end with the file's own "\r\n", and [Keep] stays although its only key is gone.
    EXPECT_EQ(Content(path),
              "; settings\r\n[Options]\r\nHints=False\r\nMore=1\r\n\r\n[Keep]\r\n[Fresh]\r\nk=v\r\n");
    ASSERT_TRUE(DeleteProfileSection("OPTIONS", path));
    // The header and its keys go, but the blank line after them stays.
    EXPECT_EQ(Content(path), "; settings\r\n\r\n[Keep]\r\n[Fresh]\r\nk=v\r\n");
}

TEST_F(PrivateProfileTest, ValueAndDefaultAreCutToCapacity)
{
    const std::string path = Path("cut.ini");
    const std::string longValue(300, 'v');
    ASSERT_TRUE(WriteProfileString("S", "K", longValue, path));
    // The capacity includes a terminating null, so 256 leaves room for 255 characters and 4 for
    // three. Capacities 1 and 0 leave room for none. A default is cut by the same rule.
    EXPECT_EQ(ReadProfileString("S", "K", "", 256, path), std::string(255, 'v'));
    EXPECT_EQ(ReadProfileString("S", "K", "", 4, path), "vvv");
    EXPECT_EQ(ReadProfileString("S", "K", "", 1, path), "");
    EXPECT_EQ(ReadProfileString("S", "K", "", 0, path), "");
    EXPECT_EQ(ReadProfileString("S", "missing", "default", 4, path), "def");
}

TEST_F(PrivateProfileTest, ListsAreCutToCapacity)
{
    const std::string path = Path("list.ini");
    Write(path, "[S]\nab=1\ncde=2\nf=3\n");
    // Each name counts with a null after it, and one more null ends the list: 3 + 4 + 2 + 1 = 10,
    // which just fits. With 7, two nulls at the end leave five places: "ab", its null and "cd".
    EXPECT_EQ(ProfileKeys("S", 10, path), (std::vector<std::string>{"ab", "cde", "f"}));
    EXPECT_EQ(ProfileKeys("S", 7, path), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(PrivateProfileTest, UnreadableNamesAndValuesAreRefused)
{
    const std::string path = Path("refuse.ini");
    Write(path, "[S]\nK=1\n");
    // Written as it is, this value would read back as a section of its own. A ']' would end the
    // section name early, and the key "a=b" would read back as key "a" with the value "b=1".
    EXPECT_FALSE(WriteProfileString("S", "K", "1\n[Injected]\nX=1", path));
    EXPECT_FALSE(WriteProfileString("S]x", "K", "1", path));
    EXPECT_FALSE(WriteProfileString("S", "a=b", "1", path));
    EXPECT_EQ(Content(path), "[S]\nK=1\n");
}

// Garbage of every kind reads without crash and keeps its bytes on a write.
TEST_F(PrivateProfileTest, GarbageFilesAreReadAndKept)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string binary(200000, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    const std::vector<std::string> garbage = {
        binary,
        std::string(1 << 20, 'x'),                       // one huge line, no line end
        "\xEF\xBB\xBF",                                  // a byte-order mark alone
        "no equals\nanywhere\n[\n]\n[[[]]]\n=\n==\n",  // odd lines
        std::string(100000, '\r'),
        std::string(50000, '['),
    };
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = Path("garbage.ini");
        Write(path, garbage[i]);
        EXPECT_EQ(ReadProfileString("New", "K", "d", 256, path), "d");
        // What garbage yields as names is not fixed here; the calls only have to return.
        static_cast<void>(ProfileKeys("S", 32000, path));
        static_cast<void>(ProfileSectionNames(32000, path));
        ASSERT_TRUE(WriteProfileString("New", "K", "v", path));
        EXPECT_EQ(ReadProfileString("new", "k", "d", 256, path), "v");
        // Only the front is compared, because the new section is added behind the old bytes, which
        // must not change even where they lack a last line end.
        EXPECT_EQ(Content(path).substr(0, garbage[i].size()), garbage[i]);
    }
}

TEST_F(PrivateProfileTest, OversizedFileIsNeitherReadNorReplaced)
{
    const std::string path = Path("huge.ini");
    // The eight bytes of valid text in front put the file over the limit by eight. The key is at
    // the very start, yet reading gives the default.
    const std::string huge = "[S]\nK=1\n" + std::string(kMaxProfileFileSize, ';');
    Write(path, huge);
    EXPECT_EQ(ReadProfileString("S", "K", "d", 256, path), "d");
    EXPECT_FALSE(WriteProfileString("S", "K", "2", path));
    EXPECT_EQ(std::filesystem::file_size(path), huge.size());
}

TEST_F(PrivateProfileTest, WriteIntoMissingFolderFails)
{
    const std::string path = Path("no/such/folder/x.ini");
    // The write does not create the missing folders.
    EXPECT_FALSE(WriteProfileString("S", "K", "v", path));
    EXPECT_EQ(ReadProfileString("S", "K", "d", 256, path), "d");
}

TEST_F(PrivateProfileTest, ReadOnlyFileIsLeftIntact)
{
    const std::string path = Path("ro.ini");
    Write(path, "[S]\nK=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Replacing a file by rename needs write permission on the folder only, so the file's own
    // read-only mode has to be respected separately.
    EXPECT_FALSE(WriteProfileString("S", "K", "2", path));
    EXPECT_FALSE(DeleteProfileSection("S", path));
    EXPECT_EQ(Content(path), "[S]\nK=1\n");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"ro.ini"}));
}

TEST_F(PrivateProfileTest, WriteKeepsPermissionBitsAndSymbolicLink)
{
    const std::string target = Path("real.ini");
    const std::string link = Path("link.ini");
    Write(target, "[S]\nK=1\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    std::filesystem::create_symlink(target, link);
    // Renaming onto the link's own path would turn the link into a plain file, so the write must
    // go to its target. The replacement must also take over the target's mode, 0640.
    ASSERT_TRUE(WriteProfileString("S", "K", "2", link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Content(target), "[S]\nK=2\n");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Refuses the commit only if the temporary file already starts with "[S]". Otherwise it returns
// true, the write succeeds, and the test's EXPECT_FALSE reports it.
bool CrashBeforeRename(const std::string& temporaryPath)
{
    // The temporary file is complete at this point; the old file is untouched.
    std::ifstream in(temporaryPath, std::ios::binary);
    std::string first;
    std::getline(in, first);
    return first != "[S]";
}

TEST_F(PrivateProfileTest, WriteInterruptedBeforeRenameLeavesOldFile)
{
    const std::string path = Path("old.ini");
    Write(path, "[S]\nK=old\n");
    SetProfileCommitHook(CrashBeforeRename);
    EXPECT_FALSE(WriteProfileString("S", "K", "new", path));
    // Deleting a key takes the same way through a temporary file, and its text still starts with
    // "[S]", so the hook refuses it too.
    EXPECT_FALSE(DeleteProfileKey("S", "K", path));
    EXPECT_EQ(Content(path), "[S]\nK=old\n");
    EXPECT_EQ(ReadProfileString("S", "K", "d", 256, path), "old");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"old.ini"}));
    SetProfileCommitHook(nullptr);
    // The same write succeeds once the hook is cleared, so the hook alone made it fail.
    EXPECT_TRUE(WriteProfileString("S", "K", "new", path));
    EXPECT_EQ(Content(path), "[S]\nK=new\n");
}

TEST_F(PrivateProfileTest, FullDiskLeavesOldFileAndNoTemporary)
{
    const std::string path = Path("full.ini");
    Write(path, "[S]\nK=old\n");
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.Active());
        // The new text would be 4 + 2 + 200 + 1 = 207 bytes, well over the limit of 64, so it
        // cannot be written in full.
        EXPECT_FALSE(WriteProfileString("S", "K", std::string(200, 'x'), path));
    }
    EXPECT_EQ(Content(path), "[S]\nK=old\n");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"full.ini"}));
}

TEST_F(PrivateProfileTest, UnchangedContentIsNotRewritten)
{
    const std::string path = Path("same.ini");
    Write(path, "[S]\nK=1\n");
    // This hook refuses every commit, so a call that returns true cannot have tried to replace the
    // file.
    SetProfileCommitHook([](const std::string&) { return false; });
    EXPECT_TRUE(WriteProfileString("S", "K", "1", path));
    EXPECT_TRUE(DeleteProfileKey("S", "missing", path));
    EXPECT_TRUE(DeleteProfileSection("missing", path));
}

TEST_F(PrivateProfileTest, FolderOrFifoInPlaceOfFileIsNeitherReadNorReplaced)
{
    const std::string folder = Path("dir.ini");
    std::filesystem::create_directory(folder);
    const std::string fifo = Path("fifo.ini");
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // hang this test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {folder, fifo}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadProfileString("S", "K", "d", 256, path), "d");
        EXPECT_TRUE(ProfileSectionNames(32000, path).empty());
        EXPECT_FALSE(WriteProfileString("S", "K", "v", path));
    }
    // Renaming a new file over the FIFO would have succeeded and removed it, so the types are
    // checked again after the refused writes.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

} // namespace
