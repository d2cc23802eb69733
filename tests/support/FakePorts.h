#pragma once
// Stand-ins for the system's device list and hot-plug events: the test sets
// the list and says when something was plugged or pulled.
#include "platform/ports/PortCatalog.h"
#include "platform/ports/PortWatcher.h"

#include <vector>

class TFakePortCatalog final : public TPortCatalog {
public:
    std::vector<TPortEntry> Entries;
    std::vector<TPortEntry> List() override { return Entries; }
};

class TFakePortWatcher final : public TPortWatcher {
public:
    void Raise() { Changed(); }
};
