// TIniEditor: where the file lives, the typed conversions, lists, and the
// guards on empty or oversized names, against real files in a temporary folder.
#include "kit/Korvanemisc.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Bytes are returned exactly as stored, so line ends and characters above 0x7F can be compared
// directly. A file that can't be opened gives an empty string, the same as an empty file, so tests
// that care about the difference ask std::filesystem::exists instead.
std::string Content(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces whatever the file held. The stream is a temporary that is closed at the end of the
// statement, so the content is on disk before the next call on the editor reads it.
void Write(const QString& path, const std::string& content)
{
    std::ofstream(path.toStdString(), std::ios::binary) << content;
}

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // wasSet_ is filled before the body overwrites the variable, and must stay so. Only the
    // pointer to the name is kept, so the name has to outlive the object; string literals do.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), wasSet_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        qputenv(name, value);
    }
    // qgetenv gives an empty array both for an empty and for an unset variable, so wasSet_ decides
    // between putting the old value back and removing the variable again.
    ~ScopedEnv()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool wasSet_;
    QByteArray old_;
};

class IniEditorTest : public ::testing::Test {
protected:
    // The location has to be assigned here, since a new editor starts with ApplicationPath. With
    // PathInFileName the absolute path in the temporary folder is used as it stands.
    void SetUp() override
    {
        path_ = dir_.filePath("t.ini");
        ini_.SetFileName(path_);
        ini_.SetFileLocation(PathInFileName);
    }

    // Declared first so that it is destroyed last: the folder still exists while the editor is
    // being destroyed.
    QTemporaryDir dir_;
    QString path_;
    TIniEditor ini_;
};

// A new editor reports ApplicationPath but has an empty base folder, so the file name alone is the
// path. Only the assignment computes the folder, even when the value assigned is the one already
// reported.
TEST(IniEditorLocation, CreatedInCodeUsesFileNameUntilLocationIsAssigned)
{
    TIniEditor ini;
    EXPECT_EQ(ini.FileName(), QString());
    EXPECT_EQ(ini.FileLocation(), ApplicationPath);
    EXPECT_EQ(ini.BaseFolder(), QString());
    ini.SetFileName("/tmp/a.ini");
    EXPECT_EQ(ini.IniFilePath(), "/tmp/a.ini");
    ini.SetFileName("Zandrel.ini");
    ini.SetFileLocation(ApplicationPath);
    EXPECT_EQ(ini.BaseFolder(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(ini.IniFilePath(), QCoreApplication::applicationDirPath() + "/Zandrel.ini");
}

// The base folder is worked out when the location is assigned and then stored. A changed
// environment therefore shows only after another assignment, which must not be skipped because the
// location is unchanged. A missing slash is added ("/first" gives "/first/"), an existing one is
// not doubled.
TEST(IniEditorLocation, AssigningTheSameLocationRecomputesTheBaseFolder)
{
    TIniEditor ini;
    ScopedEnv config("XDG_CONFIG_HOME", "/first");
    ini.SetFileLocation(WindowsPath);
    EXPECT_EQ(ini.BaseFolder(), "/first/");
    // Set directly, without a second guard: the one above is still alive and restores the original
    // value at the end.
    qputenv("XDG_CONFIG_HOME", "/second/");
    EXPECT_EQ(ini.BaseFolder(), "/first/");
    ini.SetFileLocation(WindowsPath);
    EXPECT_EQ(ini.BaseFolder(), "/second/");
    ini.SetFileLocation(PathInFileName);
    EXPECT_EQ(ini.BaseFolder(), QString());
}

// A configuration home counts only when it is absolute. With "relative/conf" the folder is built
// from HOME plus "/.config/", so both variables have to be fixed for the result to be predictable.
TEST(IniEditorLocation, RelativeConfigurationHomeFallsBackToHome)
{
    TIniEditor ini;
    ScopedEnv config("XDG_CONFIG_HOME", "relative/conf");
    ScopedEnv home("HOME", "/home/user");
    ini.SetFileLocation(WindowsPath);
    EXPECT_EQ(ini.BaseFolder(), "/home/user/.config/");
}

struct PathCase {
    const char* configHome;
    TFileLocation location;
    const char* fileName;
    const char* expected;
};

// GoogleTest finds this overload through the parameter's type and uses it in messages; without it
// a failing case would be shown as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.fileName << " -> " << c.expected;
}

class IniEditorPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(IniEditorPath, FullPath)
{
    const PathCase& c = GetParam();
    ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    TIniEditor ini;
    ini.SetFileName(c.fileName);
    ini.SetFileLocation(c.location);
    EXPECT_EQ(ini.IniFilePath(), c.expected);
}

// ".INI" is added only when the whole path has no dot, folders included: "/data/z" becomes
// "/data/z.INI", but "/opt/My.Tools/x" stays as it is. An absolute name ignores the configuration
// folder. With PathInFileName a bare "x" still lands in that folder, while "rel/x" is kept
// relative. A backslash is passed through as an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditorPath,
    ::testing::Values(PathCase{"/opt/Tools", WindowsPath, "Zandrel.ini", "/opt/Tools/Zandrel.ini"},
                      PathCase{"/opt/Tools", WindowsPath, "conf/x", "/opt/Tools/conf/x.INI"},
                      PathCase{"/opt/Tools", WindowsPath, "sub\\y.ini", "/opt/Tools/sub\\y.ini"},
                      PathCase{"/opt/Tools", WindowsPath, "/data/z.ini", "/data/z.ini"},
                      PathCase{"/opt/Tools", WindowsPath, "/data/z", "/data/z.INI"},
                      PathCase{"/opt/My.Tools", WindowsPath, "x", "/opt/My.Tools/x"},
                      PathCase{"/opt/Tools", PathInFileName, "x", "/opt/Tools/x.INI"},
                      PathCase{"/opt/Tools", PathInFileName, "rel/x", "rel/x.INI"},
                      PathCase{"/opt/Tools", PathInFileName, "/abs/x.ini", "/abs/x.ini"}));

// Each stored value is read with the opposite default, so a read that missed the key would fail
// the test. The two reads of a missing key show that the default comes back unchanged.
TEST_F(IniEditorTest, BooleansRoundTripAsTrueAndFalse)
{
    ini_.WriteBool("S", "On", true);
    ini_.WriteBool("S", "Off", false);
    EXPECT_EQ(Content(path_), "[S]\nOn=True\nOff=False\n");
    EXPECT_TRUE(ini_.ReadBool("S", "On", false));
    EXPECT_FALSE(ini_.ReadBool("S", "Off", true));
    EXPECT_TRUE(ini_.ReadBool("S", "missing", true));
    EXPECT_FALSE(ini_.ReadBool("S", "missing", false));
}

struct BoolCase {
    const char* stored;
    bool expected;
};

void PrintTo(const BoolCase& c, std::ostream* os)
{
    *os << '"' << c.stored << '"';
}

class IniEditorBool : public IniEditorTest, public ::testing::WithParamInterface<BoolCase> {};

// Reading with both defaults proves that a key which is present never yields the default, whatever
// its text. Unknown text decodes to false.
TEST_P(IniEditorBool, DecodesStoredText)
{
    Write(path_, std::string("[S]\nK=") + GetParam().stored + "\n");
    EXPECT_EQ(ini_.ReadBool("S", "K", true), GetParam().expected);
    EXPECT_EQ(ini_.ReadBool("S", "K", false), GetParam().expected);
}

// "true", "yes" and "1" count as true, with case ignored for the words. The match is on the whole
// text and not on a number, so "01", "-1" and "truee" are false, and so is an empty value.
INSTANTIATE_TEST_SUITE_P(Cases, IniEditorBool,
                         ::testing::Values(BoolCase{"true", true}, BoolCase{"TRUE", true}, BoolCase{"Yes", true},
                                           BoolCase{"1", true}, BoolCase{"0", false}, BoolCase{"no", false},
                                           BoolCase{"on", false}, BoolCase{"", false}, BoolCase{"01", false},
                                           BoolCase{"truee", false}, BoolCase{"-1", false}));

struct IntCase {
    const char* stored;
    qint32 expected;
};

void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << '"' << c.stored << '"';
}

class IniEditorInt : public IniEditorTest, public ::testing::WithParamInterface<IntCase> {};

// Differs from the result of every case that converts, so getting it back can only mean that the
// text was refused.
constexpr qint32 kIntDefault = -77;

TEST_P(IniEditorInt, ReadsInThreeWays)
{
    Write(path_, std::string("[S]\nK=") + GetParam().stored + "\n");
    EXPECT_EQ(ini_.ReadInt("S", "K", kIntDefault), GetParam().expected);
}

// Real numbers are cut toward zero, so "42.9" gives 42 and "-42.9" gives -42. Hexadecimal may
// start with "$", "0x" or a plain "x" and fills 32 bits: "$FFFFFFFF" is -1, while "$100000000"
// needs a 33rd bit and gives the default. Decimal text must fit the signed range, so 2147483648 is
// refused. A sign before "$", a prefix without digits and trailing letters are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditorInt,
    ::testing::Values(IntCase{"12", 12}, IntCase{"42.9", 42}, IntCase{"-42.9", -42}, IntCase{"1E3", 1000},
                      IntCase{"+5", 5}, IntCase{".5", 0}, IntCase{"5.", 5}, IntCase{"$1F", 31},
                      IntCase{"$FF", 255}, IntCase{"0x10", 16}, IntCase{"0X1f", 31}, IntCase{"x1F", 31},
                      IntCase{"X10", 16}, IntCase{"$FFFFFFFF", -1}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", kIntDefault},
                      IntCase{"$100000000", kIntDefault}, IntCase{"1E10", kIntDefault},
                      IntCase{"-", kIntDefault}, IntCase{"abc", kIntDefault}, IntCase{"", kIntDefault},
                      IntCase{"$", kIntDefault}, IntCase{"0x", kIntDefault}, IntCase{"-$1", kIntDefault},
                      IntCase{"12abc", kIntDefault}, IntCase{"1e", kIntDefault}, IntCase{"1,5", kIntDefault}));

TEST_F(IniEditorTest, IntegersAreWrittenInDecimal)
{
    ini_.WriteInt("S", "a", -5);
    ini_.WriteInt("S", "b", 0);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    ini_.WriteInt("S", "c", -2147483647 - 1);
    EXPECT_EQ(Content(path_), "[S]\na=-5\nb=0\nc=-2147483648\n");
    EXPECT_EQ(ini_.ReadInt("S", "missing", 6), 6);
    EXPECT_EQ(ini_.ReadInt("S", "c", 6), -2147483647 - 1);
}

TEST_F(IniEditorTest, RealsRoundTripAndBadTextGivesDefault)
{
    ini_.WriteReal("S", "r", 0.00001234L);
    EXPECT_EQ(Content(path_), "[S]\nr=1.234E-5\n");
    // A tolerance is needed here because 0.00001234 has no exact binary form. The values in the
    // table below that convert are all exact, so they are compared for equality.
    EXPECT_NEAR(static_cast<double>(ini_.ReadReal("S", "r", 9)), 0.00001234, 1e-18);
    // Blanks around the number are accepted, a blank after the sign is not. The comma is no
    // decimal separator, an exponent needs digits on both sides, and "1e99999" is too large to
    // represent; each of these gives the default 9.
    const std::pair<const char*, long double> cases[] = {
        {"1.5e3", 1500.0L}, {" -2.5 ", -2.5L}, {"+.5", 0.5L}, {"7", 7.0L}, {"1E+2", 100.0L}, {"1,5", 9.0L},
        {"1.5x", 9.0L},     {"e5", 9.0L},      {".", 9.0L},   {"", 9.0L},  {"1e", 9.0L},    {"1e99999", 9.0L},
        {"- 1", 9.0L}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        ini_.WriteStr("S", "t", stored);
        EXPECT_EQ(ini_.ReadReal("S", "t", 9.0L), expected);
    }
    EXPECT_EQ(ini_.ReadReal("S", "missing", 2.5L), 2.5L);
}

// A longer value yields its first character. An entry that exists but is empty gives the default,
// unlike ReadBool, where an empty value is false.
TEST_F(IniEditorTest, CharactersTakeTheFirstOrTheDefault)
{
    ini_.WriteChar("S", "c", QChar('z'));
    ini_.WriteStr("S", "word", "abc");
    ini_.InitEntry("S", "empty");
    EXPECT_EQ(Content(path_), "[S]\nc=z\nword=abc\nempty=\n");
    EXPECT_EQ(ini_.ReadChar("S", "c", 'q'), QChar('z'));
    EXPECT_EQ(ini_.ReadChar("S", "word", 'q'), QChar('a'));
    EXPECT_EQ(ini_.ReadChar("S", "empty", 'q'), QChar('q'));
    EXPECT_EQ(ini_.ReadChar("S", "missing", 'q'), QChar('q'));
}

TEST_F(IniEditorTest, EmptyOrOversizedNamesNeverReachTheFile)
{
    // The file holds a section and a key with empty names, so a call that let an empty name
    // through would find something to return or to change: ReadStr("", "K") would give "section".
    const std::string original = "[]\nK=section\n[S]\n=key\nK=v\n";
    Write(path_, original);
    const QString longName(256, 'n');
    EXPECT_EQ(ini_.ReadStr("", "K", "d"), "d");
    EXPECT_EQ(ini_.ReadStr("S", "", "d"), "d");
    EXPECT_EQ(ini_.ReadInt("", "K", 3), 3);
    ini_.WriteStr("S", "", "x");
    ini_.WriteStr("", "K", "x");
    ini_.WriteStr("S", longName, "x");
    ini_.WriteStr(longName, "K", "x");
    ini_.InitEntry("S", "");
    ini_.EraseSection("");
    ini_.InitSection("");
    EXPECT_EQ(Content(path_), original);

    // One name on each side of the limit. The key of 256 characters is in the file and is still
    // not found, the one of 255 is.
    Write(path_, "[S]\n" + longName.toStdString() + "=v\n" + QString(255, 'n').toStdString() + "=w\n");
    EXPECT_EQ(ini_.ReadStr("S", longName, "d"), "d");
    EXPECT_EQ(ini_.ReadStr("S", QString(255, 'n'), "d"), "w");

    // Without a file name, reads give the default, and a list passed in is emptied rather than
    // left with its old entries.
    TIniEditor unnamed;
    unnamed.SetFileLocation(PathInFileName);
    EXPECT_EQ(unnamed.ReadStr("S", "K", "d"), "d");
    QStringList list{"stale"};
    unnamed.ReadAllSections(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(IniEditorTest, WriteWithEmptyKeyCreatesNoFile)
{
    ini_.WriteStr("S", "", "v");
    ini_.WriteBool("", "K", true);
    // Asks for the file itself, since Content would return an empty string for a missing file and
    // for an empty one alike.
    EXPECT_FALSE(std::filesystem::exists(path_.toStdString()));
}

// Of 300 characters, 255 come back. The second value has characters that take one byte each in
// Latin-1, which is what a new ASCII-only file is written in.
TEST_F(IniEditorTest, ValuesAreCutTo255AndKeptAsLatin1)
{
    ini_.WriteStr("S", "long", QString(300, 'v'));
    EXPECT_EQ(ini_.ReadStr("S", "long", ""), QString(255, 'v'));
    ini_.WriteStr("S", "text", QString::fromUtf8("Gr\u00fc\u00dfe"));
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // without the break, the "e" would become part of \xDF.
    EXPECT_NE(Content(path_).find("text=Gr\xFC\xDF" "e\n"), std::string::npos);
    EXPECT_EQ(ini_.ReadStr("S", "text", ""), QString::fromUtf8("Gr\u00fc\u00dfe"));
}

// File names are the system's (UTF-8), whatever the file holds: a folder
// named with accents or in another script is the folder on disk.
TEST_F(IniEditorTest, APathOutsideAsciiNamesTheFileOnDisk)
{
    for (const char* folder : {"Caf\u00e9", "\u0441\u0435\u0441\u0441\u0438\u0438"}) {
        SCOPED_TRACE(folder);
        const QString name = QString::fromUtf8(folder);
        ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
        const QString path = dir_.filePath(name + "/Zandrel.ini");
        // The location from SetUp stays in force, so a new absolute name is enough to switch
        // files. Content opens the same path as UTF-8, so a file created under differently encoded
        // bytes would read as empty and fail the comparison.
        ini_.SetFileName(path);
        ini_.WriteInt("S", "K", 7);
        EXPECT_EQ(Content(path), "[S]\nK=7\n");
        EXPECT_EQ(ini_.ReadInt("S", "K", 0), 7);
    }
}

// Section names match without regard to case, but lists show them as spelled in the file. Each
// call replaces the list's content, so "stale" disappears and a missing section leaves the list
// empty. A section without entries, such as [alpha], is still listed.
TEST_F(IniEditorTest, ListsInFileOrder)
{
    Write(path_, "[Zeta]\nb=2\na=1\n[alpha]\n[Mid]\nx=1\n");
    QStringList list{"stale"};
    ini_.ReadSection("zeta", list);
    EXPECT_EQ(list, (QStringList{"b", "a"}));
    ini_.ReadSection("missing", list);
    EXPECT_TRUE(list.isEmpty());
    ini_.ReadAllSections(list);
    EXPECT_EQ(list, (QStringList{"Zeta", "alpha", "Mid"}));
    ini_.ReadValues("ZETA", list);
    EXPECT_EQ(list, (QStringList{"2", "1"}));
}

// Keys and values both stop at the line "=2", so "b" is not listed although it is in the file. A
// list is therefore no proof that a key is absent.
TEST_F(IniEditorTest, ListEndsAtTheFirstEmptyName)
{
    Write(path_, "[S]\na=1\n=2\nb=3\n");
    QStringList list;
    ini_.ReadSection("S", list);
    EXPECT_EQ(list, QStringList{"a"});
    ini_.ReadValues("S", list);
    EXPECT_EQ(list, QStringList{"1"});
}

TEST_F(IniEditorTest, EraseAndInit)
{
    const std::string original = "; keep\n[A]\na=1\nb=2\n[B]\nc=3\n";
    Write(path_, original);
    ini_.EraseEntry("A", "missing");
    ini_.EraseEntry("missing", "a");
    EXPECT_EQ(Content(path_), original);

    // Finds the existing entry regardless of case, empties its value and keeps the file's
    // spelling: "a=1" becomes "a=", not "A=".
    ini_.InitEntry("a", "A");
    EXPECT_EQ(ini_.ReadStr("A", "a", "d"), "");
    ini_.EraseEntry("A", "b");
    EXPECT_EQ(Content(path_), "; keep\n[A]\na=\n[B]\nc=3\n");

    ini_.EraseSection("b");
    QStringList list;
    ini_.ReadSection("B", list);
    EXPECT_TRUE(list.isEmpty());
    // For a section that exists, this removes the heading together with its entries; no empty [A]
    // stays behind. The comment line above it survives.
    ini_.InitSection("A");
    EXPECT_EQ(Content(path_), "; keep\n");
    ini_.ReadAllSections(list);
    EXPECT_TRUE(list.isEmpty());
}

// Unlike WriteStr and InitEntry, EraseEntry does not stop at an empty key: it removes the line
// with no name before the equals sign and leaves the others alone.
TEST_F(IniEditorTest, EraseEntryPassesAnEmptyKeyOn)
{
    Write(path_, "[S]\n=x\nK=1\n");
    ini_.EraseEntry("S", "");
    EXPECT_EQ(Content(path_), "[S]\nK=1\n");
}

} // namespace

namespace {

// ---------------------------------------------------------------- updates

TEST_F(IniEditorTest, AnUpdateReadsOnceAndWritesOnceAtItsEnd)
{
    Write(path_, "[S]\nK=1\n");
    ini_.BeginUpdate();
    ini_.WriteInt("S", "K", 2);
    ini_.WriteStr("New", "A", "x");
    ini_.EraseEntry("New", "A");
    ini_.WriteStr("New", "B", "y");
    // Changes the file after the update has taken its copy. Reads keep answering from the copy,
    // and the end of the update replaces the file, so this outside change is lost.
    Write(path_, "[S]\nK=changed behind its back\n");
    EXPECT_EQ(ini_.ReadInt("S", "K", 0), 2) << "the update's copy";
    QStringList keys;
    ini_.ReadSection("new", keys);
    EXPECT_EQ(keys, QStringList{"B"});
    EXPECT_EQ(Content(path_), "[S]\nK=changed behind its back\n") << "nothing written before the end";
    EXPECT_EQ(ini_.EndUpdate(), std::nullopt);
    EXPECT_EQ(Content(path_), "[S]\nK=2\n[New]\nB=y\n");
}

// Updates nest: the inner EndUpdate reports no error and writes nothing, the outer one creates the
// file. In the block below, the guard is destroyed with nothing else called on it, which drops the
// 5, and reads go to the file again.
TEST_F(IniEditorTest, OnlyTheOutermostUpdateWritesAndCancelDropsTheChanges)
{
    ini_.BeginUpdate();
    ini_.BeginUpdate();
    ini_.WriteInt("S", "K", 1);
    EXPECT_EQ(ini_.EndUpdate(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path_.toStdString()));
    EXPECT_EQ(ini_.EndUpdate(), std::nullopt);
    EXPECT_EQ(Content(path_), "[S]\nK=1\n");
    {
        TIniUpdate update(ini_);
        ini_.WriteInt("S", "K", 5);
    }
    EXPECT_EQ(Content(path_), "[S]\nK=1\n");
    EXPECT_EQ(ini_.ReadInt("S", "K", 0), 1) << "back to the file";
}

// The parent folder does not exist and is not created, so the failure shows only when EndUpdate
// tries to write. WriteInt itself gives no sign of it.
TEST_F(IniEditorTest, AFailedUpdateNamesTheFileAndTheReason)
{
    const QString missing = dir_.filePath("no/such/folder/x.ini");
    ini_.SetFileName(missing);
    ini_.BeginUpdate();
    ini_.WriteInt("S", "K", 1);
    const std::optional<TIniWriteError> error = ini_.EndUpdate();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->FileName, missing);
    EXPECT_EQ(error->Reason, QStringLiteral("No such file or directory"));
    // The failed change is not carried over. This update has only read, so there is nothing to
    // write and no error, although the path still can't be written.
    ini_.BeginUpdate();
    ini_.ReadInt("S", "K", 0);
    EXPECT_EQ(ini_.EndUpdate(), std::nullopt) << "reading alone writes nothing";
}

// ---------------------------------------------------------------- encodings

struct EncodingCase {
    const char* title;
    std::string file;
    ProfileEncoding encoding;
    QString listed;          // the key of [S] as text
    QString written;         // written as a new key of [S]
    std::string writtenBytes; // how it lands, empty when refused
};

void PrintTo(const EncodingCase& c, std::ostream* out)
{
    *out << c.title;
}

class IniEditorEncoding : public IniEditorTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(IniEditorEncoding, NamesAreReadAndWrittenInTheFilesEncoding)
{
    const EncodingCase& c = GetParam();
    Write(path_, c.file);
    EXPECT_EQ(ini_.Encoding(), c.encoding);
    QStringList keys;
    ini_.ReadSection("S", keys);
    EXPECT_EQ(keys, QStringList{c.listed});
    // CanHold must agree with what WriteStr then does: a name it refuses leaves the file byte for
    // byte unchanged.
    EXPECT_EQ(ini_.CanHold(c.written), !c.writtenBytes.empty());
    ini_.WriteStr("S", c.written, "v");
    // [S] is the only section, so a new key lands at the very end of the file, and anything before
    // it, a byte-order mark included, must stay as it was.
    const std::string expected = c.writtenBytes.empty() ? c.file : c.file + c.writtenBytes + "=v\n";
    EXPECT_EQ(Content(path_), expected);
    if (!c.writtenBytes.empty()) {
        EXPECT_EQ(ini_.ReadStr("S", c.written, "d"), "v");
    }
}

// A file counts as UTF-8 when it has the mark or when its non-ASCII bytes form valid sequences;
// pure ASCII counts as Latin-1. One bad sequence decides for the whole file: "\xC3\xA4\xC3" starts
// validly but ends in a cut sequence, so it is read as three Latin-1 characters. The same new key
// shows the effect: U+00FC is written as FC in Latin-1 and as C3 BC in UTF-8. U+20AC has no
// Latin-1 byte and is refused there.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditorEncoding,
    ::testing::Values(
        EncodingCase{"ASCII", "[S]\nabc=1\n", ProfileEncoding::Latin1, "abc", QString::fromUtf8("\u00fc"), "\xFC"},
        EncodingCase{"Latin-1", "[S]\n\xE4=1\n", ProfileEncoding::Latin1, QString::fromUtf8("\u00e4"),
                     QString::fromUtf8("\u00fc"), "\xFC"},
        EncodingCase{"Latin-1 refuses beyond", "[S]\n\xE4=1\n", ProfileEncoding::Latin1,
                     QString::fromUtf8("\u00e4"), QString::fromUtf8("\u20ac"), ""},
        EncodingCase{"UTF-8", "[S]\n\xC3\xA4=1\n", ProfileEncoding::Utf8, QString::fromUtf8("\u00e4"),
                     QString::fromUtf8("\u20ac"), "\xE2\x82\xAC"},
        EncodingCase{"UTF-8 by byte-order mark", "\xEF\xBB\xBF[S]\nabc=1\n", ProfileEncoding::Utf8, "abc",
                     QString::fromUtf8("\u00fc"), "\xC3\xBC"},
        EncodingCase{"overlong form is no UTF-8", "[S]\n\xC0\xA4=1\n", ProfileEncoding::Latin1,
                     QString::fromLatin1("\xC0\xA4"), "x", "x"},
        EncodingCase{"cut sequence is no UTF-8", "[S]\n\xC3\xA4\xC3=1\n", ProfileEncoding::Latin1,
                     QString::fromLatin1("\xC3\xA4\xC3"), "x", "x"}));

} // namespace
