#pragma once
// TMonitorRows: the monitor's rows in blocks of kBlockRows, so that the store
// never copies or doubles as it grows: its memory is its rows rounded up to
// one block. A block is mapped with its pages at once (BlockMemory): a flood
// fills one every megabyte or so received, and faulting its pages in one by
// one cost as much as making its rows. Rows are appended at the end; the last
// rows may then move back past a few (MoveBack), which keeps the time order
// when the two channels' events reach the window out of turn.
//
// Threads: plain C++, one thread. Errors: indexes out of range are caller
// faults (assertion only); Append throws std::bad_alloc when memory is out.
#include "app/monitor/MonitorRow.h"
#include "platform/display/BlockMemory.h"

#include <cassert>
#include <cstddef>
#include <functional>
#include <vector>

class TMonitorRows {
public:
    static constexpr std::size_t kBlockRows = 8192;

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    TMonitorRow& operator[](std::size_t i)
    {
        assert(i < size_);
        return Block(i / kBlockRows)[i % kBlockRows];
    }
    const TMonitorRow& operator[](std::size_t i) const
    {
        assert(i < size_);
        return Block(i / kBlockRows)[i % kBlockRows];
    }
    TMonitorRow& Back() { return (*this)[size_ - 1]; }

    void Append(const TMonitorRow& row);
    // Moves the rows [first, Size()) to start at `to` (to <= first); the
    // rows [to, first) follow them.
    void MoveBack(std::size_t first, std::size_t to);
    // Keeps only the rows keep() is true for, in order; frees emptied blocks.
    void Filter(const std::function<bool(const TMonitorRow&)>& keep);
    void Clear();

private:
    TMonitorRow* Block(std::size_t b) const { return reinterpret_cast<TMonitorRow*>(blocks_[b].Data()); }

    std::vector<BlockMemory> blocks_;
    // The moved rows of MoveBack, kept for the next.
    std::vector<TMonitorRow> moved_;
    std::size_t size_ = 0;
};
