#include "platform/ini/FileCalls.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

SysResult Check(long value, const char* call)
{
    SysResult result;
    result.value = value;
    if (value < 0)
        result.error = FileError{call, errno};
    return result;
}

SysResult Fail(const char* call, int code)
{
    errno = code;
    return Check(-1, call);
}

SysResult SysOpen(const std::string& path, int flags, mode_t mode)
{
    long fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return Check(fd, "open");
}

SysResult SysFstat(int fd, struct stat* info)
{
    return Check(::fstat(fd, info), "fstat");
}

SysResult SysRead(int fd, char* buffer, std::size_t size)
{
    long got;
    do {
        got = ::read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return Check(got, "read");
}

SysResult SysWriteAll(int fd, std::string_view content, off_t offset)
{
    while (!content.empty()) {
        long put;
        do {
            put = offset < 0 ? ::write(fd, content.data(), content.size())
                             : ::pwrite(fd, content.data(), content.size(), offset);
        } while (put < 0 && errno == EINTR);
        if (put < 0)
            return Check(put, "write");
        content.remove_prefix(static_cast<std::size_t>(put));
        if (offset >= 0)
            offset += put;
    }
    return SysResult{};
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        static_cast<void>(::close(fd_));
}

SysResult FileDescriptor::Close()
{
    const int fd = fd_;
    fd_ = -1;
    return Check(::close(fd), "close");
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
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ResolveLinkTarget(const std::string& path, FileError* error)
{
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
            *error = FileError{"readlink", length < 0 ? errno : ENAMETOOLONG};
            return std::nullopt;
        }
        std::string next(buffer, static_cast<std::size_t>(length));
        if (next.front() != '/')
            next = FolderOf(current) + "/" + next;
        current = std::move(next);
    }
    *error = FileError{"readlink", ELOOP};
    return std::nullopt;
}
