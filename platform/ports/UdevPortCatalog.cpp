/*
 * Builds the port list from a new udev scan on each call and keeps nothing in between. The stable
 * links and the console numbers are gathered once before the loop. Each tty is then filtered for
 * hardware and a device node, filled in from its own attributes and its parents in the device
 * tree, and the result is sorted at the end.
 */
#include "platform/ports/UdevPortCatalog.h"

#include "platform/serial/tty/SystemConsole.h"

#include <libudev.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>

namespace {

constexpr char kByIdFolder[] = "/dev/serial/by-id";

// One deleter serves all three handle types; the pointer's type picks the matching unref.
struct TUdevFree {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// libudev returns null for an attribute a device lacks, and a std::string must not be built from
// null.
std::string Text(const char* value) { return value ? value : ""; }

// Empty when the path does not resolve, as with a dangling link.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Device path -> its link in /dev/serial/by-id.
std::map<std::string, std::string> StableNames()
{
    std::map<std::string, std::string> names;
    DIR* folder = ::opendir(kByIdFolder);
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string link = std::string(kByIdFolder) + "/" + entry->d_name;
        const std::string target = RealPath(link);
        // When several links lead to one device, emplace keeps the first that readdir returns.
        if (!target.empty())
            names.emplace(target, link);
    }
    ::closedir(folder);
    return names;
}

// A ttyS* line whose UART the kernel did not find reports type 0.
bool HasUart(udev_device* tty)
{
    const std::string name = Text(udev_device_get_sysname(tty));
    // Only names that begin with "ttyS" are judged by type; "ttyUSB0" passes here.
    if (name.rfind("ttyS", 0) != 0)
        return true;
    const std::string type = Text(udev_device_get_sysattr_value(tty, "type"));
    // A missing type counts like type 0, so the line is left out.
    return !type.empty() && type != "0";
}

// The driver of the hardware, past the serial core's own port and
// controller layers.
std::string HardwareDriver(udev_device* tty)
{
    // Parents belong to the child device and must not be released here. Drivers "port", "ctrl" and
    // "serial8250" met in that order on the way up give "serial8250".
    for (udev_device* d = udev_device_get_parent(tty); d; d = udev_device_get_parent(d)) {
        const std::string driver = Text(udev_device_get_driver(d));
        if (!driver.empty() && driver != "port" && driver != "ctrl")
            return driver;
    }
    return {};
}

void AddUsbDetails(udev_device* tty, TPortEntry& entry)
{
    // This parent is borrowed from tty as well. Without one the device is not on USB and the three
    // fields stay empty.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    if (!usb)
        return;
    entry.Vendor = Text(udev_device_get_sysattr_value(usb, "manufacturer"));
    // An adapter without a maker text is shown by its numeric vendor id; the product below works
    // the same way.
    if (entry.Vendor.empty())
        entry.Vendor = Text(udev_device_get_sysattr_value(usb, "idVendor"));
    entry.Product = Text(udev_device_get_sysattr_value(usb, "product"));
    if (entry.Product.empty())
        entry.Product = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    entry.Serial = Text(udev_device_get_sysattr_value(usb, "serial"));
}

}

std::vector<TPortEntry> TUdevPortCatalog::List()
{
    std::vector<TPortEntry> entries;
    // Declared before the scan, so it is released after it.
    std::unique_ptr<udev, TUdevFree> context(udev_new());
    if (!context)
        return entries;
    std::unique_ptr<udev_enumerate, TUdevFree> scan(udev_enumerate_new(context.get()));
    if (!scan || udev_enumerate_add_match_subsystem(scan.get(), "tty") < 0
        || udev_enumerate_scan_devices(scan.get()) < 0)
        return entries;
    const std::map<std::string, std::string> stable = StableNames();
    const TDeviceNumbers consoles = SystemConsoleDevices();
    udev_list_entry* item = nullptr;
    udev_list_entry_foreach(item, udev_enumerate_get_list_entry(scan.get()))
    {
        // Owned per turn, so each continue below releases the device too.
        std::unique_ptr<udev_device, TUdevFree> tty(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(item)));
        // Virtual terminals, pseudo-terminals and the like have no parent
        // device: no hardware.
        if (!tty || !udev_device_get_parent(tty.get()) || !HasUart(tty.get()))
            continue;
        const std::string node = Text(udev_device_get_devnode(tty.get()));
        if (node.empty())
            continue;
        TPortEntry entry;
        entry.DevicePath = node;
        entry.KernelName = Text(udev_device_get_sysname(tty.get()));
        // The map is keyed by resolved paths, so the node must be resolved the same way to match.
        if (auto link = stable.find(RealPath(node)); link != stable.end())
            entry.StableName = link->second;
        entry.Driver = HardwareDriver(tty.get());
        AddUsbDetails(tty.get(), entry);
        const dev_t number = udev_device_get_devnum(tty.get());
        entry.Console = IsConsoleDevice(number, consoles);
        entries.push_back(std::move(entry));
    }
    // Plain text order: "ttyUSB10" comes before "ttyUSB2".
    std::sort(entries.begin(), entries.end(),
              [](const TPortEntry& a, const TPortEntry& b) { return a.KernelName < b.KernelName; });
    return entries;
}
