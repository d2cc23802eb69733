/*
 * Maps a rate enumerator to bit/s by position, so the table must keep the enumeration's order;
 * values past its end give 0.
 */
#include "platform/serial/ComTypes.h"

#include <array>

unsigned BaudRateValue(TBaudRate rate)
{
    static constexpr std::array<unsigned, 16> rates = {
        0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400,
        19200, 38400, 56000, 57600, 115200, 128000, 256000};
    if (rate >= rates.size())
        return 0;
    return rates[rate];
}
