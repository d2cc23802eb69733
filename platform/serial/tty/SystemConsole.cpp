/*
 * Gathers console device numbers from sysfs, /proc/consoles and two fixed aliases into one list,
 * against which a device is compared. A file that cannot be read gives empty text and so adds
 * nothing, which leaves at least the two aliases. Text from either source ends in
 * ParseDeviceNumber, which accepts a whole major:minor pair or nothing.
 */
#include "platform/serial/tty/SystemConsole.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <sys/sysmacros.h>

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ParseNumber(std::string_view text, unsigned& value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "64x" stops at the x and is refused, as is a value too
    // large for unsigned.
    return error == std::errc{} && end == text.data() + text.size();
}

}

std::optional<dev_t> ParseDeviceNumber(std::string_view text)
{
    text = Trimmed(text);
    const auto colon = text.find(':');
    unsigned majorNumber = 0;
    unsigned minorNumber = 0;
    if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), majorNumber)
        || !ParseNumber(text.substr(colon + 1), minorNumber))
        return std::nullopt;
    return makedev(majorNumber, minorNumber);
}

TDeviceNumbers ParseProcConsoles(std::string_view text)
{
    TDeviceNumbers found;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::string_view trimmed = Trimmed(line);
        // In "ttyS0 -W- (EC p a) 4:64" the last blank stands before "4:64". A console without
        // numbers ends in some other column, which fails to parse and is skipped.
        const auto blank = trimmed.find_last_of(" \t");
        if (blank == std::string_view::npos)
            continue;
        if (const auto number = ParseDeviceNumber(trimmed.substr(blank + 1)))
            found.push_back(*number);
    }
    return found;
}

TDeviceNumbers SystemConsoleDevices(const std::string& sysTtyFolder, const std::string& procConsoles)
{
    TDeviceNumbers found{makedev(5, 0), makedev(5, 1)};
    std::istringstream names{Slurp(sysTtyFolder + "/console/active")};
    std::string name;
    while (names >> name) {
        // The name becomes part of a path, so one that would lead out of the folder is passed
        // over.
        if (name.find('/') != std::string::npos || name == "." || name == "..")
            continue;
        if (const auto number = ParseDeviceNumber(Slurp(sysTtyFolder + "/" + name + "/dev")))
            found.push_back(*number);
    }
    const TDeviceNumbers listed = ParseProcConsoles(Slurp(procConsoles));
    // A console named by both sources appears twice, which does no harm to a membership test.
    found.insert(found.end(), listed.begin(), listed.end());
    return found;
}

bool IsConsoleDevice(dev_t device, const TDeviceNumbers& consoles)
{
    return std::find(consoles.begin(), consoles.end(), device) != consoles.end();
}
