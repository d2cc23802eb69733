#include "platform/system/ErrorLine.h"

#include <cstdio>
#include <string>

void PrintErrorLine(std::string_view text)
{
    std::string line;
    line.reserve(kErrorLinePrefix.size() + text.size() + 1);
    line += kErrorLinePrefix;
    line += text;
    line += '\n';
    // stderr is unbuffered: one call, one write.
    std::fwrite(line.data(), 1, line.size(), stderr);
}
