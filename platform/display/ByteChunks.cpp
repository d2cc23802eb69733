#include "platform/display/ByteChunks.h"

void ByteChunks::Grow()
{
    blocks_.push_back(BlockMemory::Allocate(kBlockBytes));
    current_ = blocks_.back().Bytes();
    used_ = 0;
}
