/*
 * Wraps file system calls so that each reports its outcome as a TSysResult, and adds helpers that
 * work on paths. SysOpen, SysRead and SysWriteAll go through SysCallRetry, while fstat and close
 * are made once. ResolveLinkTarget builds on FolderOf to follow links one at a time.
 */
#include "platform/ini/FileCalls.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

TSysResult SysOpen(const std::string& path, int flags, mode_t mode)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs started by exec.
    return SysCallRetry("open", [&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
}

TSysResult SysFstat(int fd, struct stat* info)
{
    return SysCall("fstat", ::fstat(fd, info));
}

TSysResult SysRead(int fd, char* buffer, std::size_t size)
{
    return SysCallRetry("read", [&] { return ::read(fd, buffer, size); });
}

TSysResult SysWriteAll(int fd, std::string_view content, off_t offset)
{
    // One write may take only part of the data: if 4 of 10 bytes go out at offset 100, the next
    // round writes 6 at 104. A negative offset uses the file position, which write advances
    // itself.
    while (!content.empty()) {
        const TSysResult put = SysCallRetry("write", [&] {
            return offset < 0 ? ::write(fd, content.data(), content.size())
                              : ::pwrite(fd, content.data(), content.size(), offset);
        });
        if (!put.Ok())
            return put;
        content.remove_prefix(static_cast<std::size_t>(put.Value));
        if (offset >= 0)
            offset += put.Value;
    }
    return TSysResult{};
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        static_cast<void>(::close(fd_));
}

TSysResult FileDescriptor::Close()
{
    const int fd = fd_;
    // Forgotten before the close, so the destructor does not close the same number again, even
    // when this close fails.
    fd_ = -1;
    return SysCall("close", ::close(fd));
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A path that ends in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ResolveLinkTarget(const std::string& path, FileError* error)
{
    constexpr int kMaxLinks = 40;
    std::string current = path;
    // Up to 41 rounds: 40 to follow links and one more to see that the last target is no link.
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        // A failing lstat also ends the walk, which is how the target of a dangling link is
        // returned.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        // A full buffer may hold a cut-off target and is refused. The check for zero also
        // guarantees that front below has a character to read.
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
            *error = FileError{"readlink", length < 0 ? errno : ENAMETOOLONG};
            return std::nullopt;
        }
        std::string next(buffer, static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: /etc/a.ini pointing to conf/b.ini
        // becomes /etc/conf/b.ini.
        if (next.front() != '/')
            next = FolderOf(current) + "/" + next;
        current = std::move(next);
    }
    *error = FileError{"readlink", ELOOP};
    return std::nullopt;
}
