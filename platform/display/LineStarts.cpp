#include "platform/display/LineStarts.h"

#include <stdexcept>

void LineStarts::Add(std::uint64_t start)
{
    assert(size_ == 0 || start >= Back());
    if ((size_ & (kGroupLines - 1)) == 0) {
        groupStart_.push_back(start);
    }
    const std::uint64_t offset = start - groupStart_.back();
    if (offset > UINT16_MAX)
        throw std::length_error("LineStarts: lines too long for the index");
    if ((size_ & (kBlockEntries - 1)) == 0)
        blocks_.push_back(std::unique_ptr<std::uint16_t[]>(new std::uint16_t[kBlockEntries]));
    blocks_.back()[size_ & (kBlockEntries - 1)] = static_cast<std::uint16_t>(offset);
    ++size_;
}

void LineStarts::Clear()
{
    groupStart_.clear();
    groupStart_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
}
