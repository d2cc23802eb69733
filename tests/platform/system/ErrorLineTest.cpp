// PrintErrorLine: every standard-error line of the program has one prefix,
// and the text goes out as it is.
#include "platform/system/ErrorLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineCase {
    const char* Title;
    std::string Text;
    std::string Line;
};

class ErrorLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ErrorLines, BeginWithTheProgramsPrefixAndEndTheLine)
{
    const LineCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    PrintErrorLine(c.Text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Line) << c.Title;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorLines,
    ::testing::Values(LineCase{"a message", "channel 1: write failed", "zandrel: channel 1: write failed\n"},
                      LineCase{"no text", "", "zandrel: \n"},
                      LineCase{"format characters are no format", "100% %s %n", "zandrel: 100% %s %n\n"},
                      LineCase{"bytes beyond ASCII pass", "K\xc3\xb6ln", "zandrel: K\xc3\xb6ln\n"}));

} // namespace
