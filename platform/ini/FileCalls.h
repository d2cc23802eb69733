#pragma once
// One-line wrappers of the system calls the INI file adapter makes: each
// returns the call's result (TSysResult) and, on failure, the call's name with
// errno; those that a signal can interrupt retry on EINTR. Internal to
// platform/ini.
//
// Threads: any.
#include "platform/ini/FileError.h"
#include "platform/system/SysCall.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// The failure a result names, as the file operation's error.
inline FileError FileErrorOf(const TSysResult& result) { return {result.Call, result.Error}; }

TSysResult SysOpen(const std::string& path, int flags, mode_t mode = 0);
TSysResult SysFstat(int fd, struct stat* info);
TSysResult SysRead(int fd, char* buffer, std::size_t size);
// Writes all of content at offset (or at the file position for -1).
TSysResult SysWriteAll(int fd, std::string_view content, off_t offset = -1);

// Closes on every path; a failing close of a descriptor that was only read
// loses nothing, so callers that wrote check Close themselves.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
    int Get() const { return fd_; }
    TSysResult Close();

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
