/*
 * Compares the settings asked for with those the port kept and words the first difference found,
 * in the order rate, data bits, parity, stop bits. Small helpers turn each value into text, and
 * the kind of device behind the path decides who is named as refusing.
 */
#include "serial/RefusedSetting.h"

#include "platform/serial/DeviceKinds.h"
#include "platform/serial/LineSettingTable.h"

#include <cstring>

namespace {

std::string Refuser(const std::string& devicePath)
{
    const char* kind = DeviceKindOf(devicePath).Name;
    const bool network = std::strcmp(kind, "rfc2217") == 0 || std::strcmp(kind, "tcp") == 0;
    return network ? "the server" : "the device";
}

std::string RateWords(const TLineSettings& settings)
{
    return std::to_string(BitsPerSecondOf(settings));
}

std::string ParityWords(TParityBits parity)
{
    for (const TParityRow& row : kParityRows) {
        if (row.Value == parity)
            return row.Caption;
    }
    return "unknown";
}

std::string DataBitsWords(TDataBits bits)
{
    // Relies on the enumerators being numbered upwards from five data bits: ordinal 3 gives "8".
    return std::to_string(5 + static_cast<int>(bits));
}

std::string StopBitsWords(TStopBits bits)
{
    switch (bits) {
    case sbOneStopBit:
        return "1";
    case sbOne5StopBits:
        return "1.5";
    case sbTwoStopBits:
        return "2";
    }
    // Reached only by a value outside the three cases above.
    return "unknown";
}

// "<asked><unit>; the port keeps <kept>"
std::string Choice(const std::string& asked, const char* unit, const std::string& kept)
{
    return asked + unit + "; the port keeps " + kept;
}

} // namespace

std::string RefusedSettingSentence(const std::string& portName, const std::string& devicePath,
                                   const TLineSettings& asked, const TLineSettings& kept)
{
    const std::string start = portName + ": " + Refuser(devicePath) + " refused ";
    // Rates are compared as bits per second. When several settings differ, only this first one is
    // told.
    if (BitsPerSecondOf(asked) != BitsPerSecondOf(kept))
        return start + Choice(RateWords(asked), " baud", RateWords(kept));
    if (asked.DataBits != kept.DataBits)
        return start + Choice(DataBitsWords(asked.DataBits), " data bits", DataBitsWords(kept.DataBits));
    if (asked.Parity != kept.Parity)
        return start + Choice(ParityWords(asked.Parity), " parity", ParityWords(kept.Parity));
    if (asked.StopBits != kept.StopBits)
        return start + Choice(StopBitsWords(asked.StopBits), " stop bits", StopBitsWords(kept.StopBits));
    return start + "the line settings";
}
