#include "platform/serial/LineSettingTable.h"

#include <algorithm>
#include <iterator>

// Every device refuses a rate of 0, so only brCustom, which names no rate,
// may have it.
static_assert(std::ranges::all_of(kBaudRateRows, [](const TBaudRateRow& row) {
    return (row.BitsPerSecond == 0) == (row.Value == brCustom);
}));

unsigned BaudRateValue(TBaudRate rate)
{
    if (rate >= std::size(kBaudRateRows))
        return 0;
    return kBaudRateRows[rate].BitsPerSecond;
}
