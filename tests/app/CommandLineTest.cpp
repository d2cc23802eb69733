#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* title;
    QStringList arguments;
    const char* expected;
};

class SessionNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SessionNameTest, FollowsTheArgumentRule)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(SessionNameFromArguments(c.arguments, QStringLiteral("noname")), QString::fromLatin1(c.expected))
        << c.title;
}

const NameCase kCases[] = {
    {"no argument keeps the current name", {}, "noname"},
    {"two arguments are joined by one blank", {"lab", "one"}, "lab one"},
    {"windows path and extension are dropped", {"C:\\bench\\probe.ses"}, "probe"},
    {"only the last extension goes", {"probe.rev.ses"}, "probe.rev"},
    {"blanks only keep the current name", {"   "}, "noname"},
    {"an extension alone leaves the empty name", {".ses"}, ""},
    {"drive letter without folder", {"D:probe.ses"}, "probe"},
    {"unix path", {"/home/lab/probe.ses"}, "probe"},
    {"a dot in a folder is not an extension", {"C:\\v1.2\\probe"}, "probe"},
    {"control characters at both ends are trimmed", {"\tprobe\x01", "\n"}, "probe"},
    {"inner blanks stay", {"  lab  ", " one"}, "lab    one"},
    {"a path ending in a separator leaves the empty name", {"C:\\bench\\"}, ""},
    {"empty arguments only keep the current name", {"", ""}, "noname"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SessionNameTest, ::testing::ValuesIn(kCases));

TEST(SessionName, KeepsTheCurrentNameGiven)
{
    EXPECT_EQ(SessionNameFromArguments({}, QStringLiteral("bench")), QStringLiteral("bench"));
    EXPECT_EQ(SessionNameFromArguments({QStringLiteral(" ")}, QStringLiteral("bench")), QStringLiteral("bench"));
}

TEST(SessionName, KeepsCharactersBeyondAscii)
{
    EXPECT_EQ(SessionNameFromArguments({QStringLiteral("Prüfstand.ses")}, QStringLiteral("noname")),
              QStringLiteral("Prüfstand"));
}

} // namespace
