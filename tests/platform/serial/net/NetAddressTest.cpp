/*
 * Checks the splitting of "host:port" texts into a host and a port, alone and behind a URL scheme.
 * Anything malformed must give nullopt rather than a partly filled address.
 */
#include "platform/serial/net/NetAddress.h"

#include <gtest/gtest.h>

TEST(NetAddress, ParsesHostsAndPortsAndRefusesMalformedOnes)
{
    struct TCase {
        const char* Text;
        std::optional<TNetAddress> Want;
    };
    // Ports run from 1 to 65535 and stay text; 0002001 is refused although its value is in range.
    // An IPv6 address needs brackets, as its own colons would hide where the port starts, and
    // brackets around a plain host name are refused. The brackets are stripped from the result,
    // while a zone such as %eth0 stays.
    const TCase cases[] = {
        {"127.0.0.1:2001", TNetAddress{"127.0.0.1", "2001"}},
        {"lab-pi.local:4001", TNetAddress{"lab-pi.local", "4001"}},
        {"[::1]:2001", TNetAddress{"::1", "2001"}},
        {"[fe80::1%eth0]:23", TNetAddress{"fe80::1%eth0", "23"}},
        {"[::ffff:10.0.0.7]:65535", TNetAddress{"::ffff:10.0.0.7", "65535"}},
        {"host:1", TNetAddress{"host", "1"}},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:0002001", std::nullopt},
        {"host:", std::nullopt},
        {":2001", std::nullopt},
        {"host", std::nullopt},
        {"", std::nullopt},
        {"::1:2001", std::nullopt},
        {"[::1]2001", std::nullopt},
        {"[::1]:", std::nullopt},
        {"[]:2001", std::nullopt},
        {"[host]:2001", std::nullopt},
        {"host:20x1", std::nullopt},
        {"host:-1", std::nullopt},
        {"host:2001/", std::nullopt},
        {"ho st:2001", std::nullopt},
        {"host/path:2001", std::nullopt},
        {"user@host:2001", std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ParseNetAddress(c.Text), c.Want) << c.Text;
}

TEST(NetAddress, ParsesOnlyAfterItsScheme)
{
    // The parentheses around the expected address keep the macro from splitting its arguments at
    // the comma inside the braces.
    EXPECT_EQ(ParseNetPath("rfc2217://[::1]:2001", "rfc2217://"), (TNetAddress{"::1", "2001"}));
    EXPECT_EQ(ParseNetPath("tcp://10.0.0.7:4001", "rfc2217://"), std::nullopt);
    EXPECT_EQ(ParseNetPath("rfc2217://", "rfc2217://"), std::nullopt);
    EXPECT_EQ(ParseNetPath("rfc2217:/host:1", "rfc2217://"), std::nullopt);
}
