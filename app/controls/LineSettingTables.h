#pragma once
// What each item of a channel's line-setting combo boxes shows and stands
// for. The baud, parity, data-bit and stop-bit boxes are derived from the
// port component's line-setting rows (platform/serial/LineSettingTable.h):
// one item for each row that has a caption, in the rows' order, standing for
// the row's enumeration value. The handshake box's rows are here; its items
// stand for the mode numbers. One set of tables serves both channels; a
// session file keeps each setting as the index of its item.
//
// Threads: constant data, any thread.
#include "platform/serial/ComTypes.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

struct HandshakeRow {
    int Value; // the mode number
    const char* Caption;
};

inline constexpr HandshakeRow kHandshakeRows[] = {{0, "none"}, {1, "RTS/CTS"}, {2, "XON/XOFF"}};

// The items of one combo box, in order: their captions and what each stands for.
template <typename Value, std::size_t N>
struct ComboItems {
    const char* Captions[N];
    Value Values[N];
};

// The items made from the rows that have a caption.
template <const auto& Rows>
constexpr auto ComboItemsOf()
{
    constexpr auto offered = [](const auto& row) { return row.Caption != nullptr; };
    constexpr auto count = static_cast<std::size_t>(std::ranges::count_if(Rows, offered));
    ComboItems<decltype(std::begin(Rows)->Value), count> items{};
    std::size_t item = 0;
    for (const auto& row : Rows) {
        if (!offered(row))
            continue;
        items.Captions[item] = row.Caption;
        items.Values[item] = row.Value;
        ++item;
    }
    return items;
}

inline constexpr auto kBaudCombo = ComboItemsOf<kBaudRateRows>();
inline constexpr auto kParityCombo = ComboItemsOf<kParityRows>();
inline constexpr auto kDataBitsCombo = ComboItemsOf<kDataBitsRows>();
inline constexpr auto kStopBitsCombo = ComboItemsOf<kStopBitsRows>();
inline constexpr auto kHandshakeCombo = ComboItemsOf<kHandshakeRows>();

// The captions, in item order, as the combo boxes are filled with them.
inline constexpr auto& kBaudItems = kBaudCombo.Captions;
inline constexpr auto& kParityItems = kParityCombo.Captions;
inline constexpr auto& kDataBitsItems = kDataBitsCombo.Captions;
inline constexpr auto& kStopBitItems = kStopBitsCombo.Captions;
inline constexpr auto& kHandshakeItems = kHandshakeCombo.Captions;

// The value of item `index`; nothing for an index outside the table
// (-1 when no item is selected).
std::optional<TBaudRate> BaudRateOfItem(int index);
std::optional<TParityBits> ParityOfItem(int index);
std::optional<TDataBits> DataBitsOfItem(int index);
std::optional<TStopBits> StopBitsOfItem(int index);
std::optional<int> HandshakeOfItem(int index);
