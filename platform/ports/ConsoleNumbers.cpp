/*
 * Turns the last blank-separated field of each console line into a device number. The live list
 * goes through the same parser, so a file that cannot be opened gives an empty list.
 */
#include "platform/ports/ConsoleNumbers.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/sysmacros.h>

std::vector<dev_t> ParseConsoleNumbers(std::string_view procConsoles)
{
    std::vector<dev_t> numbers;
    std::istringstream lines{std::string(procConsoles)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t blank = line.find_last_of(" \t");
        const std::string last = blank == std::string::npos ? line : line.substr(blank + 1);
        unsigned major_ = 0;
        unsigned minor_ = 0;
        char colon = 0;
        std::istringstream field(last);
        // "4:64" is taken; "4:64x" fails at the peek, and a field without two numbers is skipped.
        if (field >> major_ >> colon >> minor_ && colon == ':' && field.peek() == EOF)
            numbers.push_back(makedev(major_, minor_));
    }
    return numbers;
}

std::vector<dev_t> ActiveConsoleNumbers()
{
    std::ifstream file("/proc/consoles");
    std::ostringstream text;
    text << file.rdbuf();
    return ParseConsoleNumbers(text.str());
}
