// ProfileDocument kept in memory across many edits: it must stay what parsing
// its own text builds, so that one document edited a thousand times writes
// the same bytes as a thousand edits each made on the file's text.
#include "platform/ini/ProfileDocument.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Texts with every line end, lines that join into CR LF when a line between
// them goes, duplicate names in other letter cases, keys without '=',
// comments after the last key and a byte-order mark.
std::string RandomText(std::mt19937& random)
{
    static const std::vector<std::string> pieces = {
        "[A]", "[a]", "[B]", " [ C ] junk", "[", "k=1", "K = 2", "k", "x='q'", "=e", "; note", "", "  ", "\t;c",
        "y=\"v\"", "[Sessions]", "noname= ", "\xEF\xBB\xBF" "k=bom",
    };
    static const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\r", "\n", ""};
    std::string text = random() % 5 == 0 ? "\xEF\xBB\xBF" : "";
    const int lines = static_cast<int>(random() % 14);
    for (int i = 0; i < lines; ++i)
        text += pieces[random() % pieces.size()] + ends[random() % ends.size()];
    return text;
}

const std::vector<std::string> kNames = {"A", "a", "B", "C", "k", "K", "x", "y", "", "new", "Sessions", "noname"};

TEST(ProfileDocument, ManyEditsOnOneDocumentEqualEachEditOnTheText)
{
    std::mt19937 random(20261221);
    for (int round = 0; round < 3000; ++round) {
        const std::string start = RandomText(random);
        ProfileDocument kept(start);
        std::string text = start;
        std::string trace;
        for (int step = 0; step < 12; ++step) {
            const std::string& section = kNames[random() % kNames.size()];
            const std::string& key = kNames[random() % kNames.size()];
            ProfileDocument fresh(text);
            switch (random() % 4) {
            case 0:
            case 1: {
                const std::string value = std::to_string(random() % 100);
                if (!ProfileDocument::CanWrite(section, key, value))
                    continue;
                kept.SetValue(section, key, value);
                fresh.SetValue(section, key, value);
                trace += " set[" + section + "]" + key;
                break;
            }
            case 2:
                EXPECT_EQ(kept.RemoveKey(section, key), fresh.RemoveKey(section, key));
                trace += " del[" + section + "]" + key;
                break;
            default:
                EXPECT_EQ(kept.RemoveSection(section), fresh.RemoveSection(section));
                trace += " drop[" + section + "]";
                break;
            }
            text = fresh.Text();
            ASSERT_EQ(kept.Text(), text) << "start: " << testing::PrintToString(start) << trace;
            ASSERT_TRUE(kept == ProfileDocument(text)) << "start: " << testing::PrintToString(start) << trace;
            EXPECT_EQ(kept.Value(section, key), ProfileDocument(text).Value(section, key));
            EXPECT_EQ(kept.Keys(section), ProfileDocument(text).Keys(section));
        }
    }
}

TEST(ProfileDocument, LineEndsThatJoinWhenALineBetweenThemGoes)
{
    // CR, then a key line ending in LF, then an empty line: without the key
    // the CR and the LF are one line end.
    ProfileDocument document("[S]\rk=1\n\nj=2\r");
    ASSERT_TRUE(document.RemoveKey("S", "k"));
    EXPECT_EQ(document.Text(), "[S]\r\nj=2\r");
    EXPECT_TRUE(document == ProfileDocument("[S]\r\nj=2\r"));
    // A new key line ending in CR before an empty LF line joins it too.
    ProfileDocument joined("\r[S]\nk=1\n\n[T]\r");
    joined.SetValue("S", "n", "2");
    EXPECT_EQ(joined.Text(), "\r[S]\nk=1\nn=2\r\n[T]\r");
    EXPECT_TRUE(joined == ProfileDocument(joined.Text()));
}

TEST(ProfileDocument, RemovingASectionHandsItsTrailingCommentsToTheSectionBefore)
{
    ProfileDocument document("[A]\na=1\n[B]\nb=1\n; about C\n[C]\nc=1\n");
    ASSERT_TRUE(document.RemoveSection("b"));
    EXPECT_EQ(document.Text(), "[A]\na=1\n; about C\n[C]\nc=1\n");
    document.SetValue("A", "n", "2");
    EXPECT_EQ(document.Text(), "[A]\na=1\nn=2\n; about C\n[C]\nc=1\n");
    EXPECT_EQ(document.Sections(), (std::vector<std::string>{"A", "C"}));
}

TEST(ProfileDocument, AfterRemovingTheFirstOfTwoEqualSectionsTheSecondIsFound)
{
    ProfileDocument document("[S]\nk=1\n[s]\nk=2\n");
    EXPECT_EQ(document.Value("S", "k"), "1");
    ASSERT_TRUE(document.RemoveSection("S"));
    EXPECT_EQ(document.Value("S", "k"), "2");
    ASSERT_TRUE(document.RemoveKey("s", "K"));
    EXPECT_EQ(document.Value("S", "k"), std::nullopt);
    document.SetValue("S", "k", "3");
    EXPECT_EQ(document.Text(), "[s]\nk=3\n");
}

} // namespace
