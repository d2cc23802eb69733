#pragma once
// BlockMemory: one block of anonymous memory mapped at once with its pages
// populated, so a block that fills byte by byte costs one system call instead
// of a page fault per page. Move-only owner; the mapping is removed when the
// owner goes.
//
// Threads: any; one owner at a time.
// Errors: Allocate throws std::system_error naming "mmap" and its errno when
// the system gives no memory.
#include <cstddef>
#include <cstdint>

class BlockMemory {
public:
    BlockMemory() = default;
    ~BlockMemory() { Release(); }
    BlockMemory(BlockMemory&& other) noexcept
        : data_(other.data_)
        , size_(other.size_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    BlockMemory& operator=(BlockMemory&& other) noexcept;
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;

    static BlockMemory Allocate(std::size_t size);

    char* Data() const { return static_cast<char*>(data_); }
    std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(data_); }
    std::size_t Size() const { return size_; }

private:
    void Release();

    void* data_ = nullptr;
    std::size_t size_ = 0;
};
