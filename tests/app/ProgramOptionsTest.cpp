/*
 * Checks how the command line is split into an action (run, help, version or refuse) and the words
 * left for the session, and what the usage, version and error texts contain. A table of cases
 * drives one parameterised test of ParseProgramOptions; the separate tests look at the wording.
 */
#include "app/ProgramOptions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Title is printed with a failure to identify the row. Session is compared only when Action is
// Run.
struct TOptionCase {
    const char* Title;
    QStringList Arguments;
    TStartAction Action;
    QStringList Session;
};

class ProgramOptionsTest : public ::testing::TestWithParam<TOptionCase> {};

TEST_P(ProgramOptionsTest, SeparatesOptionsFromTheSessionArguments)
{
    const TOptionCase& c = GetParam();
    const TProgramOptions options = ParseProgramOptions(c.Arguments);
    EXPECT_EQ(options.Action, c.Action) << c.Title;
    if (c.Action == TStartAction::Run) {
        EXPECT_EQ(options.SessionArguments, c.Session) << c.Title;
        EXPECT_TRUE(options.Error.isEmpty()) << c.Title;
    }
}

// The last row shows why option values must be consumed: "-title" takes "-V" as its value, so the
// result is Run with no session words, not Version.
const TOptionCase kCases[] = {
    {"no argument", {}, TStartAction::Run, {}},
    {"session words stay in order", {"lab", "one"}, TStartAction::Run, {"lab", "one"}},
    {"--help", {"--help"}, TStartAction::Help, {}},
    {"-h after a session word", {"lab", "-h"}, TStartAction::Help, {}},
    {"--version", {"--version"}, TStartAction::Version, {}},
    {"-V", {"-V"}, TStartAction::Version, {}},
    {"unknown long option", {"--bogus"}, TStartAction::Refuse, {}},
    {"unknown short option", {"-x", "lab"}, TStartAction::Refuse, {}},
    {"after -- a dash is a name", {"--", "-odd", "--help"}, TStartAction::Run, {"-odd", "--help"}},
    {"a lone dash is a name", {"-"}, TStartAction::Run, {"-"}},
    {"Qt option with its value", {"-platform", "offscreen", "lab"}, TStartAction::Run, {"lab"}},
    {"Qt option with two dashes and =", {"--style=Fusion", "lab"}, TStartAction::Run, {"lab"}},
    {"Qt option without a value", {"-reverse", "lab"}, TStartAction::Run, {"lab"}},
    {"a Qt option's value is not an option", {"-title", "-V"}, TStartAction::Run, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramOptionsTest, ::testing::ValuesIn(kCases));

// The message must quote the option as typed and hold no line break.
TEST(ProgramOptions, UnknownOptionIsNamedInOneLine)
{
    const TProgramOptions options = ParseProgramOptions({QStringLiteral("--colour")});
    ASSERT_EQ(options.Action, TStartAction::Refuse);
    EXPECT_TRUE(options.Error.contains(QStringLiteral("'--colour'")));
    EXPECT_FALSE(options.Error.contains(QLatin1Char('\n')));
    // The program's prefix is added where the line is written, once.
    EXPECT_FALSE(options.Error.startsWith(QStringLiteral("zandrel")));
}

TEST(ProgramOptions, HelpNamesTheSessionFileAndVersionTheNumber)
{
    EXPECT_TRUE(UsageText(QStringLiteral("/home/lab/.config/zandrel/Zandrel.ini"))
                    .contains(QStringLiteral("Session file: /home/lab/.config/zandrel/Zandrel.ini\n")));
    EXPECT_TRUE(VersionText().startsWith(QStringLiteral("zandrel ")));
    // Requires three dotted numbers and a closing newline: "zandrel 1.2.3" with its newline
    // matches, "zandrel 1.2" does not.
    EXPECT_TRUE(VersionText().contains(QRegularExpression(QStringLiteral("^zandrel \\d+\\.\\d+\\.\\d+\n$"))));
}

} // namespace
