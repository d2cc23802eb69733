#include "serial/PortTable.h"

#include "platform/ini/PrivateProfile.h"

namespace {

constexpr std::size_t kPathCapacity = 4096;

}

TPortLookup IniPortLookup(std::string iniPath)
{
    return [path = std::move(iniPath)](std::string_view portName) -> std::optional<std::string> {
        std::string device = ReadProfileString("Ports", portName, "", kPathCapacity, path);
        if (device.empty())
            return std::nullopt;
        return device;
    };
}
