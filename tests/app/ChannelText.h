#pragma once
// Readable forms of what a channel shows and keeps, for test checks: a
// display's lines (one string each, or joined by "\n"), a buffer's bytes as a
// string.
#include "platform/display/ByteChunks.h"
#include "platform/display/LineStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> LinesOf(const LineStore& lines)
{
    std::vector<std::string> all;
    for (int i = 0; i < lines.Count(); ++i)
        all.emplace_back(lines.Line(i));
    return all;
}

inline std::string Text(const LineStore& lines)
{
    std::string all;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            all += '\n';
        all += lines.Line(i);
    }
    return all;
}

inline std::string Bytes(const ByteChunks& chunks)
{
    std::string all;
    chunks.ForEachBlock([&](const std::uint8_t* data, std::size_t n) { all.append(data, data + n); });
    return all;
}
