/*
 * Makes the lookups that give a port name its device path and its options. Each holds its own copy
 * of the INI path, so it can outlive the caller's string.
 */
#include "serial/PortTable.h"

#include "kit/IniValueText.h"
#include "platform/ini/PrivateProfile.h"
#include "serial/Rs485Text.h"

namespace {

constexpr std::size_t kPathCapacity = 4096;

}

TPortLookup IniPortLookup(std::string iniPath)
{
    return [path = std::move(iniPath)](std::string_view portName) -> std::optional<std::string> {
        std::string device = ReadProfileString(kPortsSection, portName, "", kPathCapacity, path);
        // An empty value counts as no entry, just as a missing key does.
        if (device.empty())
            return std::nullopt;
        return device;
    };
}

TPortOptionsLookup IniPortOptionsLookup(std::string iniPath)
{
    return [path = std::move(iniPath)](std::string_view portName) {
        const auto read = [&](const char* suffix) {
            const std::string key = std::string(portName) + suffix;
            return ReadProfileString(kPortsSection, key, "", kPathCapacity, path);
        };
        TPortOptions options;
        options.LowLatency = ParseIniBool(QString::fromStdString(read(kLowLatencySuffix)));
        if (const std::string rs485 = read(kRs485Suffix); !rs485.empty()) {
            options.Rs485 = ParseRs485(rs485);
            // Text that is there but cannot be parsed is flagged, which keeps it apart from a
            // missing key, where both members stay off.
            options.Rs485Unreadable = !options.Rs485;
        }
        return options;
    };
}
