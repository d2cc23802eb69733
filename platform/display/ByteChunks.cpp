/*
 * Fills fixed-size blocks one after another and lends ranges of them to snapshots without copying
 * the bytes.
 */
#include "platform/display/ByteChunks.h"

#include <algorithm>
#include <cstring>

void ByteChunks::Grow()
{
    blocks_.push_back(std::make_shared<const BlockMemory>(BlockMemory::Allocate(kBlockBytes)));
    current_ = blocks_.back()->Bytes();
    used_ = 0;
}

void ByteChunks::Append(const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        // Also true for an empty string, so the first append allocates the first block.
        if (used_ == kBlockBytes)
            Grow();
        const std::size_t room = kBlockBytes - used_;
        const std::size_t n = count < room ? count : room;
        std::memcpy(current_ + used_, bytes, n);
        used_ += n;
        size_ += n;
        bytes += n;
        count -= n;
    }
}

void ByteChunks::AddTo(ByteSnapshot& snapshot, std::size_t from, std::size_t to) const
{
    if (to > size_)
        to = size_;
    // With 262144-byte blocks, the range 262100 to 262200 becomes two pieces of 44 and 56 bytes.
    while (from < to) {
        const std::size_t at = from % kBlockBytes;
        const std::size_t n = std::min(to - from, kBlockBytes - at);
        const auto& block = blocks_[from / kBlockBytes];
        snapshot.AddShared(block, block->Bytes() + at, n);
        from += n;
    }
}
