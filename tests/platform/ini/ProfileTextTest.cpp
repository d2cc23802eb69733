// The INI parsing core over texts: reads, edits and lists as tables of cases.
#include "platform/ini/ProfileText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ReadCase {
    const char* name;
    // A std::string rather than a pointer, so that a case can hold zero bytes.
    std::string text;
    const char* section;
    const char* key;
    // nullopt means the key was not found as one with a value, an empty string that nothing
    // follows the equals sign: a line "K" gives the first, "K=" the second.
    std::optional<std::string> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValue)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(FindProfileValue(c.text, c.section, c.key), c.expected);
}

const std::string kBom = "\xEF\xBB\xBF";

// Only ASCII letters fold, so byte E4 does not match C4. Quotes go only as an equal pair: the
// blanks inside them are kept, and a lone quote stays. The search ends with the first section of
// that name, so K in a later [s] is not found when [S] lacks it. The binary case passes its
// length, 4 + 6 + 3 = 13 bytes, because a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"plain", "[S]\nK=v\n", "S", "K", "v"},
        ReadCase{"sectionCase", "[Sessions]\nK=v\n", "sESSIONS", "K", "v"},
        ReadCase{"keyCase", "[S]\nPort1=3\n", "S", "PORT1", "3"},
        ReadCase{"valueKeepsCase", "[S]\nK=MiXeD\n", "S", "k", "MiXeD"},
        ReadCase{"nonAsciiNotFolded", "[S]\n\xE4=1\n", "S", "\xC4", std::nullopt},
        ReadCase{"blanksAroundEverything", "  [  S  ]  \n\t K \t=\t v w \t\n", "S", "K", "v w"},
        ReadCase{"argumentSpaces", "[S]\nK=v\n", "  S ", " K  ", "v"},
        ReadCase{"doubleQuotes", "[S]\nK=\" a \"\n", "S", "K", " a "},
        ReadCase{"singleQuotes", "[S]\nK='x'\n", "S", "K", "x"},
        ReadCase{"unmatchedQuotes", "[S]\nK=\"x'\n", "S", "K", "\"x'"},
        ReadCase{"loneQuote", "[S]\nK=\"\n", "S", "K", "\""},
        ReadCase{"emptyValue", "[S]\nK=\n", "S", "K", ""},
        ReadCase{"blankValue", "[S]\nK= \n", "S", "K", ""},
        ReadCase{"noEquals", "[S]\nK\n", "S", "K", std::nullopt},
        ReadCase{"valueWithEquals", "[S]\nK=a=b\n", "S", "K", "a=b"},
        ReadCase{"commentLine", "[S]\n;K=v\n", "S", ";K", std::nullopt},
        ReadCase{"indentedComment", "[S]\n  ;K=v\nK=w\n", "S", "K", "w"},
        ReadCase{"hashIsNoComment", "[S]\n#K=v\n", "S", "#K", "v"},
        ReadCase{"noEndOfLineComment", "[S]\nK=v ;c\n", "S", "K", "v ;c"},
        ReadCase{"headerRestIgnored", "[S] junk=1\nK=v\n", "S", "K", "v"},
        ReadCase{"headerWithoutBracket", "[S\nK=v\n", "S", "K", "v"},
        ReadCase{"beforeFirstHeader", "K=v\n[S]\n", "S", "K", std::nullopt},
        ReadCase{"firstKeyWins", "[S]\nK=1\nk=2\n", "S", "K", "1"},
        ReadCase{"firstSectionSearched", "[S]\nA=1\n[s]\nK=2\n", "S", "K", std::nullopt},
        ReadCase{"otherSection", "[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"},
        ReadCase{"missingSection", "[A]\nK=1\n", "B", "K", std::nullopt},
        ReadCase{"missingKey", "[A]\nK=1\n", "A", "L", std::nullopt},
        ReadCase{"crlf", "[S]\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"crOnly", "[S]\rK=v\rL=w", "S", "L", "w"},
        ReadCase{"byteOrderMark", kBom + "[S]\nK=v\n", "S", "K", "v"},
        ReadCase{"noLineEndAtAll", "[S]", "S", "K", std::nullopt},
        ReadCase{"binary", std::string("[S]\n\0\x01\xFF=\x80\nK=v", 13), "S", "K", "v"},
        ReadCase{"emptyText", "", "S", "K", std::nullopt}));

struct EditCase {
    const char* name;
    std::string before;
    std::function<std::string(const std::string&)> edit;
    std::string after;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ProfileEdit, ChangesOnlyWhatItMust)
{
    const EditCase& c = GetParam();
    // The whole text is compared, so a changed line end, comment or blank line anywhere fails the
    // case.
    EXPECT_EQ(c.edit(c.before), c.after);
}

auto Set(const char* section, const char* key, const char* value)
{
    // The lambda copies the pointers, not the characters. It runs later, when the test does, so
    // the arguments must live that long; the string literals used below do.
    return [=](const std::string& text) { return SetProfileValue(text, section, key, value); };
}

auto RemoveKey(const char* section, const char* key)
{
    return [=](const std::string& text) { return RemoveProfileKey(text, section, key); };
}

auto RemoveSection(const char* section)
{
    // Takes the first section of that name, from its header through its last key line. In the
    // removeSection case the comment between X and Y goes with them, while the blank line and the
    // comment above [B] stay.
    return [=](const std::string& text) { return RemoveProfileSection(text, section); };
}

// A new key goes below the last key line of the section, so Z=3 lands under X=1 and above the
// blank line and ;note; without keys it goes right under the header. Section and key are trimmed,
// the value is not: " K " and " v" give "K= v". A replaced line keeps the spelling of its key and
// its line end but loses its blanks: "  MyKey = old " becomes "MyKey=new". Added lines take the
// line end the text already uses.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileEdit,
    ::testing::Values(
        EditCase{"newText", "", Set("S", "K", "v"), "[S]\nK=v\n"},
        EditCase{"argumentsTrimmed", "", Set(" S ", " K ", " v"), "[S]\nK= v\n"},
        EditCase{"newSectionAtEnd", "[A]\nX=1\n", Set("B", "K", "v"), "[A]\nX=1\n[B]\nK=v\n"},
        EditCase{"newSectionAfterMissingLineEnd", "[A]\nX=1", Set("B", "K", "v"),
                 "[A]\nX=1\n[B]\nK=v\n"},
        EditCase{"newKeyAfterLastKey", "[A]\nX=1\n\n;note\n[B]\nY=2\n", Set("a", "Z", "3"),
                 "[A]\nX=1\nZ=3\n\n;note\n[B]\nY=2\n"},
        EditCase{"newKeyAfterValuelessKey", "[A]\nX=1\nlone\n[B]\n", Set("A", "Z", "3"),
                 "[A]\nX=1\nlone\nZ=3\n[B]\n"},
        EditCase{"newKeyInEmptySection", "[A]\n;c\n[B]\n", Set("A", "Z", "3"), "[A]\nZ=3\n;c\n[B]\n"},
        EditCase{"newKeyAfterHeaderWithoutLineEnd", "[A]", Set("A", "Z", "3"), "[A]\nZ=3\n"},
        EditCase{"newKeyAtEndWithoutLineEnd", "[A]\r\nX=1", Set("A", "Z", "3"), "[A]\r\nX=1\r\nZ=3\r\n"},
        EditCase{"replaceInPlaceKeepsSpelling", "[Sessions]\r\n  MyKey = old \r\nB=2\r\n",
                 Set("SESSIONS", "mykey", "new"), "[Sessions]\r\nMyKey=new\r\nB=2\r\n"},
        EditCase{"replaceValuelessKey", "[A]\nlone\n", Set("A", "LONE", "1"), "[A]\nlone=1\n"},
        EditCase{"replaceFirstOfTwo", "[A]\nK=1\nK=2\n", Set("A", "K", "9"), "[A]\nK=9\nK=2\n"},
        EditCase{"valueWrittenAsGiven", "[A]\n", Set("A", "noname", " "), "[A]\nnoname= \n"},
        EditCase{"crlfKept", "[A]\r\nX=1\r\n", Set("B", "K", "v"), "[A]\r\nX=1\r\n[B]\r\nK=v\r\n"},
        EditCase{"crKept", "[A]\rX=1\r", Set("A", "K", "v"), "[A]\rX=1\rK=v\r"},
        EditCase{"preambleAndCommentsKept", "; top\nfree text\n[A]\n; about X\nX=1\n",
                 Set("A", "X", "2"), "; top\nfree text\n[A]\n; about X\nX=2\n"},
        EditCase{"byteOrderMarkKept", kBom + "[A]\nX=1\n", Set("A", "Y", "2"), kBom + "[A]\nX=1\nY=2\n"},
        EditCase{"byteOrderMarkOnly", kBom, Set("A", "Y", "2"), kBom + "[A]\nY=2\n"},
        EditCase{"removeKey", "[A]\nX=1\nY=2\n[B]\nX=3\n", RemoveKey("a", "x"), "[A]\nY=2\n[B]\nX=3\n"},
        EditCase{"removeLastKeyWithoutLineEnd", "[A]\nX=1\nY=2", RemoveKey("A", "Y"), "[A]\nX=1\n"},
        EditCase{"removeMissingKey", "[A]\nX=1\n", RemoveKey("A", "Q"), "[A]\nX=1\n"},
        EditCase{"removeKeyOfMissingSection", "[A]\nX=1\n", RemoveKey("B", "X"), "[A]\nX=1\n"},
        EditCase{"removeSection", "[A]\nX=1\n;c\nY=2\n\n; about B\n[B]\nZ=3\n", RemoveSection("a"),
                 "\n; about B\n[B]\nZ=3\n"},
        EditCase{"removeLastSection", "[A]\r\nX=1\r\n[B]\r\nZ=3", RemoveSection("B"), "[A]\r\nX=1\r\n"},
        EditCase{"removeEmptySection", "[A]\n[B]\nZ=3\n", RemoveSection("A"), "[B]\nZ=3\n"},
        EditCase{"removeFirstOfTwoSections", "[A]\nX=1\n[A]\nX=2\n", RemoveSection("A"), "[A]\nX=2\n"},
        EditCase{"removeMissingSection", "[A]\nX=1\n", RemoveSection("B"), "[A]\nX=1\n"}));

TEST(ProfileLists, KeysAndSectionsInFileOrder)
{
    // K=0 stands before the first header, so it belongs to no section. [ZETA] repeats [Zeta]: its
    // key q is not listed for zeta, yet its header is listed as a section of its own.
    const std::string text = "K=0\n[Zeta]\nb=1\n;c=2\nlone\n\na=3\n[alpha]\nx=1\n[ZETA]\nq=1\n";
    // Keys without a value count, comments do not, and the order is that of the file, not the
    // alphabet.
    EXPECT_EQ(ListProfileKeys(text, "zeta"), (std::vector<std::string>{"b", "lone", "a"}));
    EXPECT_EQ(ListProfileSections(text), (std::vector<std::string>{"Zeta", "alpha", "ZETA"}));
    EXPECT_TRUE(ListProfileKeys(text, "missing").empty());
    EXPECT_TRUE(ListProfileSections("no sections\n").empty());
}

struct FitCase {
    // In characters, with room for a terminator after each name and one more at the end of the
    // list.
    std::size_t capacity;
    std::vector<std::string> expected;
};

class ProfileFit : public ::testing::TestWithParam<FitCase> {};

// "ab" "cde" "f" need 3 + 4 + 2 + 1 = 10 characters.
TEST_P(ProfileFit, CutsAsABufferWould)
{
    EXPECT_EQ(FitNameList({"ab", "cde", "f"}, GetParam().capacity), GetParam().expected);
}

// The list is cut as one run of characters, with two kept back for the closing terminators. With
// 7, five remain: a, b, a terminator, c, d, so the second name becomes "cd". With 9, seven remain
// and end right after the terminator of "cde", so "f" vanishes instead of becoming an empty name.
// With 2 or 0 nothing is left.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileFit,
                         ::testing::Values(FitCase{10, {"ab", "cde", "f"}}, FitCase{32000, {"ab", "cde", "f"}},
                                           FitCase{9, {"ab", "cde"}}, FitCase{8, {"ab", "cde"}}, FitCase{7, {"ab", "cd"}},
                                           FitCase{6, {"ab", "c"}}, FitCase{5, {"ab"}}, FitCase{4, {"ab"}},
                                           FitCase{3, {"a"}}, FitCase{2, {}}, FitCase{0, {}}));

struct WritableCase {
    const char* section;
    const char* key;
    const char* value;
    bool writable;
};

class ProfileWritable : public ::testing::TestWithParam<WritableCase> {};

TEST_P(ProfileWritable, RefusesWhatCannotBeReadBack)
{
    const WritableCase& c = GetParam();
    ASSERT_EQ(CanWriteProfileValue(c.section, c.key, c.value), c.writable);
    if (!c.writable)
        return;
    const std::string text = SetProfileValue("[Other]\nk=1\n", c.section, c.key, c.value);
    EXPECT_EQ(FindProfileValue(text, c.section, c.key), std::string(c.value));
}

// The refused texts would read back as something else: a line break starts a new line, ] ends the
// header early, = ends the key, and ; or [ at the start of the key makes the line a comment or a
// header. " ;K" is refused because trimming brings the semicolon to the front. Further in, ; and [
// do no harm, as in "S;x" and "K[". Spaces at the edges are trimmed from the arguments on writing
// and lookup alike, but a tab there is refused, since reading the line drops it.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileWritable,
                         ::testing::Values(WritableCase{"S", "K", "v", true},
                                           WritableCase{"S;x", "K[", "a]=b;", true},
                                           WritableCase{"S", "K", "line\nbreak", false},
                                           WritableCase{"S", "K\r", "v", false},
                                           WritableCase{"S\n[T]", "K", "v", false},
                                           WritableCase{"a]b", "K", "v", false},
                                           WritableCase{"S", "a=b", "v", false},
                                           WritableCase{"S", " ;K", "v", false},
                                           WritableCase{"S", "[K", "v", false},
                                           WritableCase{" S ", " K ", "v", true},
                                           WritableCase{"a\tb", "c\td", "v", true},
                                           WritableCase{"\tS", "K", "v", false},
                                           WritableCase{"S", "K\t", "v", false}));

} // namespace
