#pragma once
// The user's table of port names as the port dialog edits it: for each of
// COM1 to COM8 the device it stands for, whether the channel reconnects
// when that device comes back and whether its driver is asked for low
// latency, and its RS-485 settings, kept in section "Ports" of the INI file
// as "COM3=/dev/serial/by-id/...", "COM3Reconnect=False",
// "COM3LowLatency=True" and "COM3RS485=on,..." (serial/Rs485Text.h). A COM
// left at its default (/dev/ttyS<n-1>, reconnect on, low latency off, RS-485
// as the driver has it) has no key; every other key of the file is left as
// it is, and so is an RS-485 text the dialog did not change, even one that
// cannot be read.
//
// Threads: UI thread. Errors: as the INI component (never reported).
#include "platform/ports/PortCatalog.h"

#include <QString>

#include <array>
#include <vector>

class TIniEditor;

struct TPortMapRow {
    QString Device; // as typed or chosen; empty: the default
    bool Reconnect = true;
    bool LowLatency = false;
    QString Rs485; // the stored text; empty: no key
};

constexpr int kPortMapCount = 8;
using TPortMap = std::array<TPortMapRow, kPortMapCount>;

// "COM1".."COM8" for 0..7.
QString PortMapName(int index);
// "/dev/ttyS0".."/dev/ttyS7" for 0..7.
QString PortMapDefault(int index);
QString ReconnectKey(int index);
QString LowLatencyKey(int index);
QString Rs485Key(int index);

TPortMap LoadPortMap(TIniEditor& ini);
void SavePortMap(TIniEditor& ini, const TPortMap& map);

// What a device text stands for, in a few words for the dialog: the note of
// its kind (DeviceKinds.h) for a virtual or network port; for a device path,
// the found device's kernel name, driver and maker, "missing" when it is not
// there now, or the system console.
QString DescribePortDevice(const QString& device, const std::vector<TPortEntry>& found);

// For a row "null-modem:COMk" whose row k does not name it back (COM1 to COM8
// only): what is missing, as "; COM8 must be null-modem:COM7 too". Else "".
QString NullModemLinkNote(const TPortMap& map, int index);
