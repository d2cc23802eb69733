#pragma once
// LineStarts: the ascending start positions of lines in a byte string, kept
// in about two bytes a line: each group of kGroupLines lines keeps its first
// start in full and every start of the group as a 16-bit offset from it, in
// fixed-size blocks (nothing grows by doubling but the small group table).
// Lookup is constant time.
//
// The starts of one group must lie within 65535 positions of its first one:
// lines of at most 64 positions (the drawing rules give at most 62) always
// fit.
//
// Threads: plain C++, no locking; use from one thread.
// Errors: Add throws std::length_error for a start that does not fit (a
// caller fault); operator[] out of range is a caller fault (assertion only).
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class LineStarts {
public:
    static constexpr int kGroupShift = 10;
    static constexpr std::size_t kGroupLines = std::size_t{1} << kGroupShift;

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    std::uint64_t operator[](std::size_t i) const
    {
        assert(i < size_);
        return groupStart_[i >> kGroupShift] + blocks_[i >> kBlockShift][i & (kBlockEntries - 1)];
    }
    std::uint64_t Back() const { return (*this)[size_ - 1]; }

    // Appends a start at or after the last one.
    void Add(std::uint64_t start);
    // Removes every start and frees the storage.
    void Clear();

private:
    static constexpr int kBlockShift = 16;
    static constexpr std::size_t kBlockEntries = std::size_t{1} << kBlockShift;

    std::vector<std::uint64_t> groupStart_;
    // Left uninitialised so that pages are only touched as starts are added.
    std::vector<std::unique_ptr<std::uint16_t[]>> blocks_;
    std::size_t size_ = 0;
};
