#pragma once
// The temporary files a replacement of an INI file writes beside it:
// ".<name>.tmp-<pid>-<n>" in the file's folder, where pid is the writing
// process. A crash between creating one and renaming it leaves it behind;
// RemoveStaleProfileTemporaries clears those whose process is gone.
//
// Threads: any.
#include <cstddef>
#include <string>

// The name of the attempt-th temporary file for target (target's folder,
// this process's id, a counter of the process).
std::string ProfileTemporaryPath(const std::string& target, unsigned attempt);

// Removes the regular files in the folder of the INI file at path (after its
// symbolic links) that are temporaries of that file left by a process that no
// longer runs. Files of running processes, of other files, and anything that
// is not a regular file stay. Returns how many were removed.
std::size_t RemoveStaleProfileTemporaries(const std::string& path);
