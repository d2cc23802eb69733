#pragma once
// File adapter of the private-profile functions: read a whole INI file, and
// replace one so that a crash, a full disk or a refused write never leaves a
// half-written file.
//
// A replacement normally writes a temporary file in the same folder, syncs
// it, gives it the old file's owner, group and permission bits and renames it
// over the old file. It rewrites the file in place instead (write the new
// content over the old, cut it to its length, sync) when a rename could not
// keep what the file is: when it has more than one hard link, when it belongs
// to another user and the caller is not root (who alone may give a file
// away), or when no temporary file can be made beside it (a folder the caller
// may not write). Space is claimed before the first byte is overwritten, so
// a full disk leaves the old content; where a write fails after that, the old
// content stays from that point on. A symbolic link at the path is followed
// and kept, also a dangling one: the file is made where it points.
//
// Threads: any. Errors: FileError names the system call that failed (or our
// own check, FileError.h) and keeps its errno.
#include "platform/ini/FileError.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Files larger than this are not read (a garbage file must not exhaust memory)
// and never replaced; no replacement makes a file larger.
constexpr std::size_t kMaxProfileFileSize = 16 * 1024 * 1024;

// The whole content of path; nullopt with error set when it cannot be read
// (error->code is ENOENT for a missing file, EFBIG for one that is too large,
// EISDIR or EINVAL for a folder or another file that is not a regular one).
std::optional<std::string> ReadProfileFile(const std::string& path, FileError* error = nullptr);

// Replaces path (or the file its symbolic links lead to) with content. A file
// without any write permission bit, or one the caller may not write, is
// refused with EACCES; content larger than kMaxProfileFileSize with EFBIG.
// nullopt on success.
std::optional<FileError> ReplaceProfileFile(const std::string& path, std::string_view content);

// For tests: called after the temporary file is complete and synced, just
// before the rename. Returning false abandons the write as a crash at that
// moment would (the temporary file is removed, the old file stays). Null
// restores normal writing.
using ProfileCommitHook = bool (*)(const std::string& temporaryPath);
void SetProfileCommitHook(ProfileCommitHook hook);
