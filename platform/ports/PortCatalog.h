#pragma once
// The serial devices the system has: every tty with hardware behind it, as a
// user picks one for a port name. TUdevPortCatalog asks the system; tests use
// a list of their own.
//
// Threads: UI thread. Errors: a catalog that cannot ask the system lists
// nothing.
#include <string>
#include <vector>

struct TPortEntry {
    std::string DevicePath;   // "/dev/ttyUSB0"
    std::string KernelName;   // "ttyUSB0"
    std::string StableName;   // "/dev/serial/by-id/..." where one exists, else ""
    std::string Driver;       // "ftdi_sio", "serial", ...
    std::string Vendor;       // USB only: maker, product and serial number
    std::string Product;
    std::string Serial;
    bool Console = false;     // one of the system's active consoles: never opened

    // The name a mapping should use: the stable one where it exists.
    const std::string& PreferredName() const { return StableName.empty() ? DevicePath : StableName; }
    friend bool operator==(const TPortEntry&, const TPortEntry&) = default;
};

class TPortCatalog {
public:
    virtual ~TPortCatalog() = default;
    // The devices present now, ordered by kernel name.
    virtual std::vector<TPortEntry> List() = 0;
};
