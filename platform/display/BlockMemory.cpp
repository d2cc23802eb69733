#include "platform/display/BlockMemory.h"

#include <cerrno>
#include <system_error>

#include <sys/mman.h>

namespace {

void* MapAnonymous(std::size_t size)
{
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (data == MAP_FAILED)
        throw std::system_error(errno, std::generic_category(), "mmap");
    return data;
}

} // namespace

BlockMemory BlockMemory::Allocate(std::size_t size)
{
    BlockMemory block;
    block.data_ = MapAnonymous(size);
    block.size_ = size;
    return block;
}

BlockMemory& BlockMemory::operator=(BlockMemory&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
    return *this;
}

void BlockMemory::Release()
{
    if (!data_)
        return;
    // munmap of a mapping we own fails only for invalid arguments, which
    // would be a fault here; there is nothing a caller could do about it.
    (void)munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}
