/*
 * Words a rate the device made differently from the one asked: nothing while it lies within
 * tolerance, otherwise the port name followed by the report.
 */
#include "serial/RateNotice.h"

#include "platform/serial/DeviceKinds.h"

std::string RateReport(const std::string& devicePath, const TComPortN::TRateInForce& rate)
{
    std::string text = "asked " + std::to_string(rate.Asked) + " Bd, " + DeviceKindOf(devicePath).RateMaker;
    if (rate.Made == 0)
        return text + " runs no rate";
    return text + " runs " + std::to_string(rate.Made) + " Bd";
}

std::string RateNoticeSentence(const std::string& portName, const std::string& devicePath,
                               const TComPortN::TRateInForce& rate)
{
    // An asked rate of 0 returns before the tolerance comparison.
    if (rate.Asked == 0 || RateWithinTolerance(rate.Asked, rate.Made))
        return {};
    return portName + ": " + RateReport(devicePath, rate);
}
