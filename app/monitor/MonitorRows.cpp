#include "app/monitor/MonitorRows.h"

#include <utility>

void TMonitorRows::Append(const TMonitorRow& row)
{
    if (size_ == blocks_.size() * kBlockRows)
        blocks_.push_back(std::make_unique_for_overwrite<TMonitorRow[]>(kBlockRows));
    blocks_[size_ / kBlockRows][size_ % kBlockRows] = row;
    ++size_;
}

void TMonitorRows::Swap(std::size_t a, std::size_t b)
{
    std::swap((*this)[a], (*this)[b]);
}

void TMonitorRows::Filter(const std::function<bool(const TMonitorRow&)>& keep)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        const TMonitorRow& row = (*this)[i];
        if (!keep(row))
            continue;
        if (kept != i)
            (*this)[kept] = row;
        ++kept;
    }
    size_ = kept;
    blocks_.resize((size_ + kBlockRows - 1) / kBlockRows);
}

void TMonitorRows::Clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
}
