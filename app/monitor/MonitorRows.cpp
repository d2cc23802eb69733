/*
 * Stores rows in fixed-size blocks, addressed by dividing the index by the block size. Growing
 * adds a block and leaves existing rows in place; filtering compacts rows forward and drops the
 * blocks left over.
 */
#include "app/monitor/MonitorRows.h"

#include <memory>
#include <new>
#include <system_error>
#include <utility>

void TMonitorRows::Append(const TMonitorRow& row)
{
    if (size_ == blocks_.size() * kBlockRows) {
        BlockMemory block;
        try {
            block = BlockMemory::Allocate(kBlockRows * sizeof(TMonitorRow));
        } catch (const std::system_error&) {
            throw std::bad_alloc();
        }
        // Starts the lifetime of the rows in raw memory, so that assigning to them is valid.
        std::uninitialized_default_construct_n(reinterpret_cast<TMonitorRow*>(block.Data()), kBlockRows);
        blocks_.push_back(std::move(block));
    }
    Block(size_ / kBlockRows)[size_ % kBlockRows] = row;
    ++size_;
}

void TMonitorRows::MoveBack(std::size_t first, std::size_t to)
{
    assert(to <= first && first <= size_);
    if (to == first || first == size_)
        return;
    moved_.clear();
    // The tail is copied out first because the shift below overwrites it.
    for (std::size_t i = first; i < size_; ++i)
        moved_.push_back((*this)[i]);
    // Runs backwards so no row is overwritten before it's copied: with to 2, first 4 and size 5,
    // row 3 goes to 4, then 2 to 3.
    for (std::size_t i = first; i-- > to;)
        (*this)[i + moved_.size()] = (*this)[i];
    for (std::size_t i = 0; i < moved_.size(); ++i)
        (*this)[to + i] = moved_[i];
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
    moved_.clear();
    moved_.shrink_to_fit();
    size_ = 0;
}
