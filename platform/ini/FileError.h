#pragma once
// The failure of one file operation: the system call (or our own check) that
// failed and its errno, and the reason in words for a message to the user.
//
// Threads: any.
#include <string>

struct FileError {
    const char* call = "";
    int code = 0;
};

// Our own checks, named where a system call's name would stand.
inline constexpr const char* kSizeLimitCheck = "size limit";   // EFBIG
inline constexpr const char* kFileTypeCheck = "file type";     // EISDIR, EINVAL
inline constexpr const char* kPermissionCheck = "access";      // EACCES

// The reason in words: the system's text for the errno, or what our own
// check refused (a file too large to read, a save that would make it so).
std::string DescribeFileError(const FileError& error);
