#pragma once
// File adapter of the private-profile functions: read a whole INI file, and
// replace one atomically. A replacement writes a temporary file in the same
// folder, syncs it, gives it the old file's permission bits and renames it over
// the old file, so a crash, a full disk or a refused write leaves either the
// old file or the complete new one, never a mixture.
//
// Threads: any. Errors: FileError names the system call that failed and keeps
// its errno.
#include <optional>
#include <string>
#include <string_view>

struct FileError {
    const char* call = "";
    int code = 0;
};

// Files larger than this are not read (a garbage file must not exhaust memory)
// and never replaced.
constexpr std::size_t kMaxProfileFileSize = 16 * 1024 * 1024;

// The whole content of path; nullopt with error set when it cannot be read
// (error->code is ENOENT for a missing file, EFBIG for one that is too large,
// EISDIR or EINVAL for a folder or another file that is not a regular one).
std::optional<std::string> ReadProfileFile(const std::string& path, FileError* error = nullptr);

// Replaces path (or the file a symbolic link at path points to) with content.
// A file without any write permission bit, or one the caller may not write,
// is refused with EACCES. nullopt on success.
std::optional<FileError> ReplaceProfileFile(const std::string& path, std::string_view content);

// For tests: called after the temporary file is complete and synced, just
// before the rename. Returning false abandons the write as a crash at that
// moment would (the temporary file is removed, the old file stays). Null
// restores normal writing.
using ProfileCommitHook = bool (*)(const std::string& temporaryPath);
void SetProfileCommitHook(ProfileCommitHook hook);
