/*
 * Checks how a port name becomes a device path: the caller's lookup is asked first, and a COM name
 * it does not settle falls back to a numbered ttyS device. Names that are not a valid COM number
 * come back unchanged.
 */
#include "platform/serial/PortNames.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct NameCase {
    const char* Port;
    const char* Expected;
};

class PortNameResolution : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNameResolution, TableFirstThenDefault)
{
    const std::map<std::string, std::string> table = {{"COM2", "/dev/ttyUSB0"}, {"COM3", ""}};
    // Tells "no entry" (nullopt, as for COM1) from "entry without a path" (an empty string, as for
    // COM3); the resolver must use the default for both.
    const TPortLookup lookup = [&](std::string_view name) -> std::optional<std::string> {
        const auto it = table.find(std::string(name));
        if (it == table.end())
            return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(ResolvePortName(GetParam().Port, lookup), GetParam().Expected);
}

// The default counts from zero, so COM8 gives ttyS7 and COM0 has no device to map to. The prefix
// matches in either case, and trailing text as in COM1x rules the name out.
INSTANTIATE_TEST_SUITE_P(Cases, PortNameResolution,
                         ::testing::Values(NameCase{"COM1", "/dev/ttyS0"},
                                           NameCase{"COM2", "/dev/ttyUSB0"},
                                           NameCase{"COM3", "/dev/ttyS2"},   // empty entry
                                           NameCase{"COM8", "/dev/ttyS7"},
                                           NameCase{"com4", "/dev/ttyS3"},
                                           NameCase{"COM0", "COM0"},
                                           NameCase{"COM1x", "COM1x"},
                                           NameCase{"/dev/pts/7", "/dev/pts/7"},
                                           NameCase{"", ""}));

TEST(PortNames, WorksWithoutLookup)
{
    // An empty lookup must not be called, since calling an empty std::function throws.
    EXPECT_EQ(ResolvePortName("COM5", {}), "/dev/ttyS4");
}

}
