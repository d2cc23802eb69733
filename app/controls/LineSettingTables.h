#pragma once
// What each item of a channel's line-setting combo boxes shows and stands
// for. The baud, parity, data-bit and stop-bit boxes are derived from the
// port component's line-setting rows (platform/serial/LineSettingTable.h):
// one item for each row that has a caption, in the rows' order, standing for
// the row's enumeration value. The rate box's items stand for rates in bit/s:
// the enumeration's rows, then the custom rate rows, then "other...", which
// stands for a rate the user chooses (kOtherBaudRate). The handshake box's
// rows are here; its items stand for the mode numbers. One set of tables serves both channels; a
// session file keeps each setting as the index of its item.
//
// Threads: constant data, any thread.
#include "platform/serial/ComTypes.h"
#include "platform/serial/LineSettingTable.h"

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

inline constexpr char kOtherBaudCaption[] = "other...";
// What "other..." stands for: no rate of its own.
inline constexpr unsigned kOtherBaudRate = 0;

// The rate box's items: rates in bit/s.
constexpr auto BaudComboItems()
{
    constexpr auto offered = ComboItemsOf<kBaudRateRows>();
    constexpr std::size_t enumerated = std::size(offered.Captions);
    ComboItems<unsigned, enumerated + std::size(kCustomBaudRateRows) + 1> items{};
    std::size_t item = 0;
    for (; item < enumerated; ++item) {
        items.Captions[item] = offered.Captions[item];
        items.Values[item] = kBaudRateRows[offered.Values[item]].BitsPerSecond;
    }
    for (const TCustomBaudRateRow& row : kCustomBaudRateRows) {
        items.Captions[item] = row.Caption;
        items.Values[item] = row.BitsPerSecond;
        ++item;
    }
    items.Captions[item] = kOtherBaudCaption;
    items.Values[item] = kOtherBaudRate;
    return items;
}

inline constexpr auto kBaudCombo = BaudComboItems();
// The index of "other...", the last item.
inline constexpr int kOtherBaudItem = static_cast<int>(std::size(kBaudCombo.Values)) - 1;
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

// The item that stands for value; -1 (no selection) when no item offers it.
template <typename Items, typename Value>
constexpr int ItemOfValue(const Items& items, Value value)
{
    const auto found = std::ranges::find(items.Values, value);
    return found == std::end(items.Values) ? -1 : static_cast<int>(found - std::begin(items.Values));
}

// The value of item `index`; nothing for an index outside the table
// (-1 when no item is selected).
std::optional<unsigned> BitRateOfItem(int index);
std::optional<TParityBits> ParityOfItem(int index);
std::optional<TDataBits> DataBitsOfItem(int index);
std::optional<TStopBits> StopBitsOfItem(int index);
std::optional<int> HandshakeOfItem(int index);
