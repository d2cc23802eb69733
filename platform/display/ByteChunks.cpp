#include "platform/display/ByteChunks.h"

#include <cstring>

void ByteChunks::Grow()
{
    blocks_.push_back(BlockMemory::Allocate(kBlockBytes));
    current_ = blocks_.back().Bytes();
    used_ = 0;
}

void ByteChunks::Append(const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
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
