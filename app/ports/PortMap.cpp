/*
 * Moves the eight-row port table between the INI section and TPortMap, and words the notes the
 * dialog shows beside a row. Loading and saving build their keys with the same small helpers, so a
 * change of key spelling there affects both directions at once. The notes keep no state: they are
 * worked out on each call from the typed text, the list of found devices and the file system, so
 * the same text can get another note after plugging.
 */
#include "app/ports/PortMap.h"

#include "kit/Korvanemisc.h"
#include "platform/serial/DeviceKinds.h"
#include "platform/serial/virtual/NullModemDevice.h"
#include "serial/PortTable.h"
#include "serial/Rs485Text.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

const QString kSection = QLatin1String(kPortsSection);

// Follows symbolic links, so that two names of one device compare equal. Empty when the path
// cannot be resolved, for instance because nothing is there.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Empty parts are dropped, so a device without a vendor or serial number gives "ttyUSB0, ftdi_sio"
// and no stray commas.
QString Joined(const std::vector<std::string>& parts)
{
    QStringList shown;
    for (const std::string& part : parts) {
        if (!part.empty())
            shown << QString::fromStdString(part);
    }
    return shown.join(QStringLiteral(", "));
}

}

QString PortMapName(int index)
{
    return QStringLiteral("COM") + QString::number(index + 1);
}

QString PortMapDefault(int index)
{
    return QStringLiteral("/dev/ttyS") + QString::number(index);
}

QString ReconnectKey(int index)
{
    return PortMapName(index) + QStringLiteral("Reconnect");
}

QString LowLatencyKey(int index)
{
    return PortMapName(index) + QLatin1String(kLowLatencySuffix);
}

QString Rs485Key(int index)
{
    return PortMapName(index) + QLatin1String(kRs485Suffix);
}

// A missing device key loads as empty text, not as the default path. The fallbacks true and false
// must match the states for which SavePortMap erases the key, or a saved default would load back
// as its opposite.
TPortMap LoadPortMap(TIniEditor& ini)
{
    TPortMap map;
    for (int i = 0; i < kPortMapCount; ++i) {
        TPortMapRow& row = map[static_cast<std::size_t>(i)];
        row.Device = ini.ReadStr(kSection, PortMapName(i), QString()).trimmed();
        row.Reconnect = ini.ReadBool(kSection, ReconnectKey(i), true);
        row.LowLatency = ini.ReadBool(kSection, LowLatencyKey(i), false);
        row.Rs485 = ini.ReadStr(kSection, Rs485Key(i), QString()).trimmed();
    }
    return map;
}

void SavePortMap(TIniEditor& ini, const TPortMap& map)
{
    for (int i = 0; i < kPortMapCount; ++i) {
        const TPortMapRow& row = map[static_cast<std::size_t>(i)];
        const QString device = row.Device.trimmed();
        // The default counts per row: "/dev/ttyS2" leaves no key for COM3 (index 2), but is
        // written for COM1.
        if (device.isEmpty() || device == PortMapDefault(i))
            ini.EraseEntry(kSection, PortMapName(i));
        else if (ini.ReadStr(kSection, PortMapName(i), QString()) != device)
            ini.WriteStr(kSection, PortMapName(i), device);
        if (row.Reconnect)
            ini.EraseEntry(kSection, ReconnectKey(i));
        else
            ini.WriteBool(kSection, ReconnectKey(i), false);
        if (row.LowLatency)
            ini.WriteBool(kSection, LowLatencyKey(i), true);
        else
            ini.EraseEntry(kSection, LowLatencyKey(i));
        // The stored text is trimmed before comparing because LoadPortMap trimmed it too;
        // otherwise surrounding spaces alone would look like a change.
        if (row.Rs485.isEmpty())
            ini.EraseEntry(kSection, Rs485Key(i));
        else if (ini.ReadStr(kSection, Rs485Key(i), QString()).trimmed() != row.Rs485)
            ini.WriteStr(kSection, Rs485Key(i), row.Rs485);
    }
}

QString DescribePortDevice(const QString& device, const std::vector<TPortEntry>& found)
{
    const QString text = device.trimmed();
    const std::string path = text.toStdString();
    if (const TDeviceKind& kind = DeviceKindOf(path); kind.MappingNote)
        return QString::fromStdString(kind.MappingNote(path));
    if (!text.startsWith(QLatin1Char('/')))
        return QString();
    const std::string real = RealPath(path);
    if (real.empty())
        return QStringLiteral("missing (not present now)");
    // Both sides are resolved, so a by-id link in the row matches an entry listed under another
    // name. An entry that has just vanished resolves to empty and cannot match, since real is not
    // empty here.
    for (const TPortEntry& entry : found) {
        if (RealPath(entry.DevicePath) != real)
            continue;
        QString info = Joined({entry.KernelName, entry.Driver, entry.Vendor, entry.Product, entry.Serial});
        if (entry.Console)
            info += QStringLiteral("; the system console, never opened");
        return info;
    }
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0 && !S_ISCHR(st.st_mode))
        return QStringLiteral("not a device");
    // A character device the catalog does not list is shown by its last path part: "/dev/ttyS4"
    // gives "ttyS4".
    return QString::fromStdString(real.substr(real.rfind('/') + 1));
}

// With "null-modem:COM8" in row 6 (COM7), the partner is found at index 7, and its device must
// read "null-modem:COM7" for the note to stay empty.
QString NullModemLinkNote(const TPortMap& map, int index)
{
    const QString prefix = QLatin1String(TNullModemDevice::kPrefix);
    const QString device = map[static_cast<std::size_t>(index)].Device.trimmed();
    if (!device.startsWith(prefix))
        return QString();
    const QString partner = device.mid(prefix.size());
    for (int other = 0; other < kPortMapCount; ++other) {
        if (partner.compare(PortMapName(other), Qt::CaseInsensitive) != 0)
            continue;
        const QString back = prefix + PortMapName(index);
        if (map[static_cast<std::size_t>(other)].Device.trimmed().compare(back, Qt::CaseInsensitive) == 0)
            return QString();
        return QStringLiteral("; ") + PortMapName(other) + QStringLiteral(" must be ") + back
               + QStringLiteral(" too");
    }
    return QString();
}
