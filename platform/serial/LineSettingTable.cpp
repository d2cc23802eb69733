#include "platform/serial/LineSettingTable.h"

#include <algorithm>
#include <iterator>

// Every device refuses a rate of 0, so only brCustom, which names no rate,
// may have it.
static_assert(std::ranges::all_of(kBaudRateRows, [](const TBaudRateRow& row) {
    return (row.BitsPerSecond == 0) == (row.Value == brCustom);
}));

// A custom rate row names a rate the enumeration does not, and one the
// component takes.
static_assert(std::ranges::all_of(kCustomBaudRateRows, [](const TCustomBaudRateRow& custom) {
    return custom.BitsPerSecond >= kMinCustomBaudRate && custom.BitsPerSecond <= kMaxCustomBaudRate
           && std::ranges::none_of(
               kBaudRateRows, [&](const TBaudRateRow& row) { return row.BitsPerSecond == custom.BitsPerSecond; });
}));

unsigned BaudRateValue(TBaudRate rate)
{
    if (rate >= std::size(kBaudRateRows))
        return 0;
    return kBaudRateRows[rate].BitsPerSecond;
}

TBaudRate BaudRateNaming(unsigned bitsPerSecond)
{
    if (bitsPerSecond == 0)
        return brCustom;
    for (const TBaudRateRow& row : kBaudRateRows) {
        if (row.BitsPerSecond == bitsPerSecond)
            return row.Value;
    }
    return brCustom;
}
