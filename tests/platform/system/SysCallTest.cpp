// TSysResult and its wrappers: errno travels with the call's name, and
// SysCallRetry repeats a call only while a signal interrupts it.
#include "platform/system/SysCall.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(SysCall, AFailureKeepsErrnoAndTheCallsName)
{
    // The call is an argument, so it has already run and set errno when SysCall begins.
    const TSysResult r = SysCall("close", ::close(-1));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error, EBADF);
    EXPECT_EQ(r.Value, -1);
    EXPECT_STREQ(r.Call, "close");
}

TEST(SysCall, ASuccessKeepsTheValueWhateverErrnoWas)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A successful write does not clear errno, so a wrapper that judged by errno instead of the
    // returned value would report EPERM here.
    errno = EPERM;
    const TSysResult r = SysCall("write", ::write(fds[1], "abc", 3));
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Value, 3);
    EXPECT_STREQ(r.Call, "write");
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(SysCall, AFailureOfOurOwnCarriesTheGivenError)
{
    // No system call is made; the result has the same shape as a failed one, with -1 as its value,
    // so callers need only one check.
    const TSysResult r = SysFailure("port address", EINVAL);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error, EINVAL);
    EXPECT_EQ(r.Value, -1);
    EXPECT_STREQ(r.Call, "port address");
}

// A call that fails with the given errors in turn, then returns 7.
struct RetryCase {
    const char* Title;
    // Used up one per call, from the front; an empty list succeeds at the first call.
    std::vector<int> Errors;
    unsigned Calls;   // how often SysCallRetry made the call
    long Value;
    int Error;
};

class SysCallRetryCases : public ::testing::TestWithParam<RetryCase> {};

TEST_P(SysCallRetryCases, RepeatsOnlyAnInterruptedCall)
{
    const RetryCase& c = GetParam();
    unsigned calls = 0;
    const TSysResult r = SysCallRetry("read", [&]() -> long {
        // calls is both the counter and the index of the next error. With {EINTR, EIO} the first
        // call gives EINTR and is repeated, the second gives EIO and ends it: 2 calls, and the 7
        // is not reached.
        if (calls < c.Errors.size()) {
            errno = c.Errors[calls++];
            return -1;
        }
        ++calls;
        errno = EINTR;   // left over: a success must not read it
        return 7;
    });
    EXPECT_EQ(calls, c.Calls) << c.Title;
    EXPECT_EQ(r.Value, c.Value) << c.Title;
    EXPECT_EQ(r.Error, c.Error) << c.Title;
    EXPECT_STREQ(r.Call, "read") << c.Title;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SysCallRetryCases,
    ::testing::Values(RetryCase{"a success is made once", {}, 1, 7, 0},
                      RetryCase{"an interrupted call is made again", {EINTR}, 2, 7, 0},
                      RetryCase{"as often as it is interrupted", {EINTR, EINTR, EINTR}, 4, 7, 0},
                      RetryCase{"another failure is given at once", {EAGAIN}, 1, -1, EAGAIN},
                      RetryCase{"a failure after an interruption is given", {EINTR, EIO}, 2, -1, EIO}),
    [](const ::testing::TestParamInfo<RetryCase>& test) {
        // GoogleTest allows only letters, digits and underscores in these names, so "a success is
        // made once" becomes a_success_is_made_once. Titles must still differ after that, because
        // duplicate names are refused. The cast to unsigned char is needed because isalnum is
        // undefined for negative values.
        std::string name = test.param.Title;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(SysCallRetry, ReadsARealDescriptor)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Written before the read, which would otherwise wait on the empty pipe.
    ASSERT_EQ(::write(fds[1], "xyz", 3), 3);
    char buffer[8];
    const TSysResult r = SysCallRetry("read", [&] { return ::read(fds[0], buffer, sizeof buffer); });
    EXPECT_TRUE(r.Ok());
    // Eight bytes were asked for and three came: a short read is a success and is not repeated to
    // fill the buffer.
    EXPECT_EQ(r.Value, 3);
    EXPECT_EQ(std::memcmp(buffer, "xyz", 3), 0);
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
