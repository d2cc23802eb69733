#include "app/monitor/MonitorRows.h"

#include <utility>

void TMonitorRows::Append(const TMonitorRow& row)
{
    if (size_ == blocks_.size() * kBlockRows)
        blocks_.push_back(std::make_unique_for_overwrite<TMonitorRow[]>(kBlockRows));
    blocks_[size_ / kBlockRows][size_ % kBlockRows] = row;
    ++size_;
}

void TMonitorRows::MoveBack(std::size_t first, std::size_t to)
{
    assert(to <= first && first <= size_);
    if (to == first || first == size_)
        return;
    std::vector<TMonitorRow> moved;
    moved.reserve(size_ - first);
    for (std::size_t i = first; i < size_; ++i)
        moved.push_back((*this)[i]);
    for (std::size_t i = first; i-- > to;)
        (*this)[i + moved.size()] = (*this)[i];
    for (std::size_t i = 0; i < moved.size(); ++i)
        (*this)[to + i] = moved[i];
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
