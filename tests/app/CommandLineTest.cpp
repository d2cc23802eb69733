/*
 * Checks how command-line arguments become a session name and when the current name is kept
 * instead. A table of cases runs through one parameterised test with Latin-1 as the encoding;
 * separate tests cover the shorter call and names beyond ASCII and Latin-1.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

enum class Why { None, Given };

struct NameCase {
    const char* title;
    QStringList arguments;
    const char* expected;
    Why why = Why::None; // a line for standard error says why no name was taken
};

class SessionNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SessionNameTest, FollowsTheArgumentRule)
{
    const NameCase& c = GetParam();
    // Starts non-empty, so a case that expects no reason passes only if the function clears the
    // string.
    QString why = QStringLiteral("stale");
    EXPECT_EQ(SessionNameFromArguments(c.arguments, QStringLiteral("noname"), ProfileEncoding::Latin1, &why),
              QString::fromLatin1(c.expected))
        << c.title;
    EXPECT_EQ(!why.isEmpty(), c.why == Why::Given) << c.title << ": " << why.toStdString();
    EXPECT_FALSE(why.contains(QLatin1Char('\n'))) << "one line";
}

// Trimming touches only the ends of the joined text: "  lab  " and " one" keep two blanks, the
// joining one and one more, which makes four between the words.
const NameCase kCases[] = {
    {"no argument keeps the current name", {}, "noname"},
    {"two arguments are joined by one blank", {"lab", "one"}, "lab one"},
    {"windows path and extension are dropped", {"C:\\bench\\probe.ses"}, "probe"},
    {"only the last extension goes", {"probe.rev.ses"}, "probe.rev"},
    {"blanks only keep the current name", {"   "}, "noname", Why::Given},
    {"an extension alone names nothing", {".ses"}, "noname", Why::Given},
    {"a dot alone names nothing", {"."}, "noname", Why::Given},
    {"a folder names nothing", {"dir/"}, "noname", Why::Given},
    {"a refused name", {"lab\n[x]"}, "noname", Why::Given},
    {"drive letter without folder", {"D:probe.ses"}, "probe"},
    {"unix path", {"/home/lab/probe.ses"}, "probe"},
    {"a dot in a folder is not an extension", {"C:\\v1.2\\probe"}, "probe"},
    {"control characters at both ends are trimmed", {"\tprobe\x01", "\n"}, "probe"},
    {"inner blanks stay", {"  lab  ", " one"}, "lab    one"},
    {"a path ending in a separator names nothing", {"C:\\bench\\"}, "noname", Why::Given},
    {"empty arguments only keep the current name", {"", ""}, "noname", Why::Given},
};

INSTANTIATE_TEST_SUITE_P(Cases, SessionNameTest, ::testing::ValuesIn(kCases));

TEST(SessionName, KeepsTheCurrentNameGiven)
{
    // Neither an encoding nor a place for the reason is passed, so this also covers the defaults.
    EXPECT_EQ(SessionNameFromArguments({}, QStringLiteral("bench")), QStringLiteral("bench"));
    EXPECT_EQ(SessionNameFromArguments({QStringLiteral(" ")}, QStringLiteral("bench")), QStringLiteral("bench"));
}

TEST(SessionName, KeepsCharactersBeyondAscii)
{
    EXPECT_EQ(SessionNameFromArguments({QStringLiteral("Prüfstand.ses")}, QStringLiteral("noname")),
              QStringLiteral("Prüfstand"));
}

TEST(SessionName, CharactersBeyondLatin1NeedAUtf8File)
{
    const QStringList arguments{QStringLiteral("Стенд.ses")};
    QString why;
    EXPECT_EQ(SessionNameFromArguments(arguments, QStringLiteral("noname"), ProfileEncoding::Latin1, &why),
              QStringLiteral("noname"));
    EXPECT_TRUE(why.contains(QStringLiteral("Latin-1"))) << why.toStdString();
    // The same arguments succeed once the encoding is UTF-8, and the reason left by the refusal
    // above must be cleared.
    EXPECT_EQ(SessionNameFromArguments(arguments, QStringLiteral("noname"), ProfileEncoding::Utf8, &why),
              QStringLiteral("Стенд"));
    EXPECT_TRUE(why.isEmpty());
}

} // namespace
