/*
 * Checks the search for a device in a list of active consoles, and that paths which are no console
 * are turned down.
 */
#include "platform/serial/SystemConsole.h"

#include <gtest/gtest.h>

namespace {

// Active is a list of names separated by blanks, with or without a newline at its end; Device is
// given without "/dev/".
struct ConsoleCase {
    const char* Active;
    const char* Device;
    bool Listed;
};

class ConsoleList : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleList, MatchesWholeNamesOnly)
{
    EXPECT_EQ(ConsoleListed(GetParam().Active, GetParam().Device), GetParam().Listed);
}

// ttyS10 begins with ttyS1, so a plain substring search would wrongly report ttyS1 as listed.
INSTANTIATE_TEST_SUITE_P(Cases, ConsoleList,
                         ::testing::Values(ConsoleCase{"tty0 ttyS0\n", "ttyS0", true},
                                           ConsoleCase{"ttyS0", "ttyS0", true},
                                           ConsoleCase{"tty0 ttyS0\n", "ttyS1", false},
                                           ConsoleCase{"ttyS10", "ttyS1", false},
                                           ConsoleCase{"", "ttyS0", false},
                                           ConsoleCase{"tty0 ttyS0", "pts/3", false}));

TEST(SystemConsole, OrdinaryFilesAndMissingPathsAreNotTheConsole)
{
    EXPECT_FALSE(IsSystemConsole("/dev/null"));
    EXPECT_FALSE(IsSystemConsole("/nonexistent/ttyS0"));
}

}
