#include "app/controls/LineSettingTables.h"

#include <array>
#include <cstddef>

namespace {

// Neither brCustom nor br128000 is offered: the last item is br256000.
constexpr std::array<std::uint8_t, 14> kBaudTable = {br110,   br300,   br600,   br1200,   br2400,
                                                     br4800,  br9600,  br14400, br19200,  br38400,
                                                     br56000, br57600, br115200, br256000};
constexpr std::array<std::uint8_t, 5> kParityTable = {prNone, prOdd, prEven, prMark, prSpace};
constexpr std::array<std::uint8_t, 4> kDataBitsTable = {dbFive, dbSix, dbSeven, dbEight};
constexpr std::array<std::uint8_t, 3> kStopBitsTable = {sbOneStopBit, sbOne5StopBits, sbTwoStopBits};
constexpr std::array<std::uint8_t, 3> kHandshakeTable = {0, 1, 2};

template <typename T, std::size_t N>
std::optional<T> Lookup(const std::array<std::uint8_t, N>& table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return std::nullopt;
    return static_cast<T>(table[static_cast<std::size_t>(index)]);
}

} // namespace

std::optional<TBaudRate> BaudRateOfItem(int index) { return Lookup<TBaudRate>(kBaudTable, index); }
std::optional<TParityBits> ParityOfItem(int index) { return Lookup<TParityBits>(kParityTable, index); }
std::optional<TDataBits> DataBitsOfItem(int index) { return Lookup<TDataBits>(kDataBitsTable, index); }
std::optional<TStopBits> StopBitsOfItem(int index) { return Lookup<TStopBits>(kStopBitsTable, index); }
std::optional<int> HandshakeOfItem(int index) { return Lookup<int>(kHandshakeTable, index); }
