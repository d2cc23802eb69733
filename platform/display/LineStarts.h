#pragma once
// LineStarts: the ascending start positions of lines in a byte string, kept
// in about two bytes a line: each group of kGroupLines lines keeps its first
// start in full and every start of the group as a 16-bit offset from it, in
// fixed-size blocks (nothing grows by doubling but the small group table).
// Lookup is constant time.
//
// A group whose starts pass 65535 positions from its first one (lines longer
// than 64 positions on average: UTF-8 text, hidden escape sequences) keeps
// 32-bit offsets instead, four bytes a line, for that group only; lines of
// at most 64 positions (Latin-1 without hidden bytes: at most 62) never
// need them.
//
// Threads: plain C++, no locking; use from one thread.
// Errors: Add throws std::length_error for a start more than 4 GiB from its
// group's first one (a caller fault); operator[] out of range is a caller
// fault (assertion only).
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
        const std::size_t group = i >> kGroupShift;
        if (const std::uint32_t* wide = wide_[group].get())
            return groupStart_[group] + wide[i & (kGroupLines - 1)];
        return groupStart_[group] + blocks_[i >> kBlockShift][i & (kBlockEntries - 1)];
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
    // Per group: its 32-bit offsets once one passed 16 bits, else null.
    std::vector<std::unique_ptr<std::uint32_t[]>> wide_;
    std::size_t size_ = 0;

    void Widen(std::size_t group);
};
