/*
 * Checks that the router chooses a device factory by the prefix of the opened path and passes
 * later calls to the device that factory made. Simulated devices take the place of real ones, and
 * their factories record each one in a TPicked, so a test can compare the router's answers with
 * the device itself.
 */
#include "platform/serial/DeviceRouter.h"
#include "tests/support/SimulatedDevice.h"

#include <gtest/gtest.h>

namespace {

struct TPicked {
    std::string Kind;
    TSimulatedDevice* Device = nullptr;
};

TDeviceRouter::TFactory Simulated(const char* kind, TPicked& picked)
{
    return [kind, &picked] {
        auto device = std::make_unique<TSimulatedDevice>();
        // The raw pointer only borrows the device; ownership goes out with the return.
        picked = {kind, device.get()};
        return device;
    };
}

}

TEST(DeviceRouter, PicksTheKindByPrefixAndForwardsToIt)
{
    struct TCase {
        const char* Path;
        const char* Kind;
    };
    const TCase cases[] = {
        {"tcp://127.0.0.1:4001", "tcp"},
        {"rfc2217://[::1]:2001", "rfc2217"},
        {"/dev/ttyUSB0", "fallback"},
        {"tcp:/missing-slash", "fallback"},
    };
    for (const TCase& c : cases) {
        // Declared before the router because the factories keep a reference to it.
        TPicked picked;
        TDeviceRouter router({{"tcp://", Simulated("tcp", picked)}, {"rfc2217://", Simulated("rfc2217", picked)}},
                             Simulated("fallback", picked));
        ASSERT_TRUE(router.Open(c.Path).Ok()) << c.Path;
        EXPECT_EQ(picked.Kind, c.Kind) << c.Path;
        EXPECT_EQ(router.Active(), picked.Device);
        EXPECT_EQ(picked.Device->OpenedPath(), c.Path);
        EXPECT_EQ(router.PollHandle(), picked.Device->PollHandle());
        ASSERT_TRUE(router.SetOutput(TOutputLine::Dtr, true).Ok());
        EXPECT_TRUE(picked.Device->Output(TOutputLine::Dtr));
        router.Close();
        // Reads the device after Close, so the router must still hold it then.
        EXPECT_FALSE(picked.Device->IsOpen());
    }
}

TEST(DeviceRouter, BeforeAnyOpenEveryOperationFails)
{
    TPicked picked;
    TDeviceRouter router({}, Simulated("fallback", picked));
    std::uint8_t b = 0;
    EXPECT_EQ(router.Read(&b, 1).Error, EBADF);
    EXPECT_EQ(router.Write(&b, 1).Error, EBADF);
    EXPECT_EQ(router.PollHandle(), -1);
    EXPECT_EQ(router.Active(), nullptr);
    // Close with no device chosen must do no harm.
    router.Close();
}
