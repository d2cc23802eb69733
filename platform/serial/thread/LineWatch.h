#pragma once
// Follows one modem input line (CTS or DSR) from periodic samples of its
// level and, where the driver keeps one (TIOCGICOUNT), its count of changes.
// A pulse shorter than the sampling period leaves the level as it was, but
// the count moved: it is owed as two changes (on, then off). Owed changes
// come out one per Next(), so that each batch of events carries at most one
// change of the line and none is merged away; at most one pulse is owed
// beyond the level's own change.
//
// Threads: the event thread only (a plain value).
#include <cstdint>
#include <optional>

class TLineWatch {
public:
    explicit TLineWatch(bool level)
        : level_(level)
        , reported_(level)
    {
    }

    // A sample: the level now and, where the device counts, its change count
    // (which wraps around).
    void Sample(bool level, std::optional<std::uint32_t> changes);
    // The next change to report: the line's new reported level.
    std::optional<bool> Next();

private:
    bool level_;    // the last sampled level
    bool reported_; // the level the last reported change gave
    unsigned owed_ = 0;
    std::optional<std::uint32_t> changes_;
};
