#pragma once
// One-line wrappers of the system calls the INI file adapter makes: each
// returns the call's result and, on failure, the call's name with errno, and
// retries on EINTR. Internal to platform/ini.
//
// Threads: any.
#include "platform/ini/FileError.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

struct SysResult {
    long value = 0;
    FileError error;
    explicit operator bool() const { return value >= 0; }
};

SysResult Check(long value, const char* call);
// A failure of our own check, with the code given.
SysResult Fail(const char* call, int code);

SysResult SysOpen(const std::string& path, int flags, mode_t mode = 0);
SysResult SysFstat(int fd, struct stat* info);
SysResult SysRead(int fd, char* buffer, std::size_t size);
// Writes all of content at offset (or at the file position for -1).
SysResult SysWriteAll(int fd, std::string_view content, off_t offset = -1);

// Closes on every path; a failing close of a descriptor that was only read
// loses nothing, so callers that wrote check Close themselves.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
    int Get() const { return fd_; }
    SysResult Close();

private:
    int fd_;
};

// The folder of path ("." for a bare name, "/" at the root) and its last
// component.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// The file that path names once every symbolic link on it is followed, also
// when the last link dangles (the path where the file is to be created);
// path itself when it is no link. ELOOP for a chain of more than 40 links.
std::optional<std::string> ResolveLinkTarget(const std::string& path, FileError* error);
