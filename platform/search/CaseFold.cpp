/*
 * Answers both case questions with one lookup in a pair of 256-entry tables built at compile time,
 * so calls share only constant data.
 */
#include "platform/search/CaseFold.h"

#include <array>

namespace {

struct Tables {
    std::array<std::uint8_t, 256> lower{};
    std::array<std::uint8_t, 256> other{};
};

constexpr Tables MakeTables()
{
    Tables t;
    for (int c = 0; c < 256; ++c) {
        t.lower[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
        t.other[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
    // An upper-case byte changes in both tables, its lower-case partner only in other: 0x41 folds
    // to 0x61, while 0x61 folds to itself and has 0x41 as its other case.
    const auto pair = [&t](int upper, int lower) {
        t.lower[static_cast<std::size_t>(upper)] = static_cast<std::uint8_t>(lower);
        t.other[static_cast<std::size_t>(upper)] = static_cast<std::uint8_t>(lower);
        t.other[static_cast<std::size_t>(lower)] = static_cast<std::uint8_t>(upper);
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c) {
        // 0xD7 + 32 is 0xF7, so this one skip leaves both signs unpaired.
        if (c != 0xD7) // ×
            pair(c, c + 32);
    }
    pair(0x8A, 0x9A); // Š š
    pair(0x8C, 0x9C); // Œ œ
    pair(0x8E, 0x9E); // Ž ž
    pair(0x9F, 0xFF); // Ÿ ÿ
    return t;
}

constexpr Tables kTables = MakeTables();

} // namespace

std::uint8_t FoldCase(std::uint8_t byte)
{
    return kTables.lower[byte];
}

std::uint8_t OtherCase(std::uint8_t byte)
{
    return kTables.other[byte];
}
