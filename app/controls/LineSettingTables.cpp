/*
 * Turns the index of a combo box item into the value it stands for, through one bounds-checked
 * lookup that the functions share.
 */
#include "app/controls/LineSettingTables.h"

namespace {

template <typename Value, std::size_t N>
std::optional<Value> Lookup(const ComboItems<Value, N>& items, int index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return std::nullopt;
    return items.Values[static_cast<std::size_t>(index)];
}

} // namespace

// The last item gives kOtherBaudRate, a value of 0, not nullopt.
std::optional<unsigned> BitRateOfItem(int index) { return Lookup(kBaudCombo, index); }
std::optional<TParityBits> ParityOfItem(int index) { return Lookup(kParityCombo, index); }
std::optional<TDataBits> DataBitsOfItem(int index) { return Lookup(kDataBitsCombo, index); }
std::optional<TStopBits> StopBitsOfItem(int index) { return Lookup(kStopBitsCombo, index); }
std::optional<int> HandshakeOfItem(int index) { return Lookup(kHandshakeCombo, index); }
