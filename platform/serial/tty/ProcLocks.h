#pragma once
// Finding the process that holds a device, from what /proc tells.
//
// Threads: any thread.
#include <string>
#include <string_view>
#include <sys/types.h>

// The PID holding an flock on the file (st_dev major:minor, inode) in the text
// of /proc/locks; 0 when none is listed. Waiting requests ("->") are skipped.
pid_t FlockHolderIn(std::string_view procLocks, unsigned major, unsigned minor, unsigned long inode);

// The same, reading /proc/locks now.
pid_t FlockHolder(unsigned major, unsigned minor, unsigned long inode);

// The command name of a process (/proc/<pid>/comm), empty when unknown.
std::string ProcessName(pid_t pid);
