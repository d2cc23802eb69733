/*
 * Builds an index of ascending line starts by appending. Add gives each group of 1024 starts a
 * base and writes the rest as 16-bit offsets from it, until one does not fit and Widen moves that
 * group to 32-bit offsets.
 */
#include "platform/display/LineStarts.h"

#include <stdexcept>

void LineStarts::Add(std::uint64_t start)
{
    assert(size_ == 0 || start >= Back());
    // groupStart_ and wide_ grow together, so one group number indexes both.
    if ((size_ & (kGroupLines - 1)) == 0) {
        groupStart_.push_back(start);
        wide_.emplace_back();
    }
    const std::size_t group = groupStart_.size() - 1;
    const std::uint64_t offset = start - groupStart_.back();
    // A start that opens a group has offset 0, so this throw comes before anything was added.
    if (offset > UINT32_MAX)
        throw std::length_error("LineStarts: lines too long for the index");
    if ((size_ & (kBlockEntries - 1)) == 0)
        blocks_.push_back(std::unique_ptr<std::uint16_t[]>(new std::uint16_t[kBlockEntries]));
    // With base 1000, a start of 70000 gives offset 69000 and widens the group; Widen copies the
    // entries below size_, so size_ must not yet count this one.
    if (offset > UINT16_MAX && !wide_[group])
        Widen(group);
    if (std::uint32_t* wide = wide_[group].get())
        wide[size_ & (kGroupLines - 1)] = static_cast<std::uint32_t>(offset);
    else
        blocks_.back()[size_ & (kBlockEntries - 1)] = static_cast<std::uint16_t>(offset);
    ++size_;
}

// The group's 16-bit offsets so far move into 32-bit ones.
void LineStarts::Widen(std::size_t group)
{
    auto wide = std::unique_ptr<std::uint32_t[]>(new std::uint32_t[kGroupLines]);
    const std::size_t first = group << kGroupShift;
    for (std::size_t i = first; i < size_; ++i)
        wide[i - first] = blocks_[i >> kBlockShift][i & (kBlockEntries - 1)];
    wide_[group] = std::move(wide);
}

void LineStarts::Clear()
{
    groupStart_.clear();
    groupStart_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    wide_.clear();
    wide_.shrink_to_fit();
    size_ = 0;
}
