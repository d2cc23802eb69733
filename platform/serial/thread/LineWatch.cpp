#include "platform/serial/thread/LineWatch.h"

namespace {

// Changes owed at most: the level's own change and one pulse.
constexpr unsigned kMostOwed = 3;

}

void TLineWatch::Sample(bool level, std::optional<std::uint32_t> changes)
{
    unsigned happened = level != level_ ? 1 : 0;
    if (changes && changes_) {
        const std::uint32_t counted = *changes - *changes_;
        if (counted >= happened + 2)
            happened += 2;
    }
    changes_ = changes;
    level_ = level;
    owed_ += happened;
    // Dropping a whole pulse keeps what is owed ending at the level.
    while (owed_ > kMostOwed)
        owed_ -= 2;
}

std::optional<bool> TLineWatch::Next()
{
    if (owed_ == 0)
        return std::nullopt;
    --owed_;
    reported_ = !reported_;
    return reported_;
}
