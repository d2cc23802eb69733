/*
 * Names the temporary files of a replacement and deletes those whose writer has ended. Naming and
 * clearing share one prefix, and the process id inside the name is the only record of the writer.
 * Clearing first resolves the links of the path, then walks the target's folder and deletes an
 * entry only when its name, its writer and its file type all pass.
 */
#include "platform/ini/ProfileTemporaries.h"

#include "platform/ini/FileCalls.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

std::atomic<unsigned> temporaryCounter{0};

std::string TemporaryPrefix(const std::string& target)
{
    std::string prefix = ".";
    prefix += BaseNameOf(target);
    prefix += ".tmp-";
    return prefix;
}

// The writer's process id of a temporary's name after its prefix:
// "<pid>-<n>", both decimal.
std::optional<pid_t> WriterOf(std::string_view rest)
{
    // "4711-3" splits at index 4; "-3", "4711" and "4711-" are refused.
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size())
        return std::nullopt;
    for (const char c : rest.substr(dash + 1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    pid_t pid = 0;
    const std::from_chars_result parsed = std::from_chars(rest.data(), rest.data() + dash, pid);
    // The number must reach exactly to the dash: "47x-1" stops after 47 and is refused. Zero is
    // refused too, since kill would take it as the caller's whole process group.
    if (parsed.ec != std::errc() || parsed.ptr != rest.data() + dash || pid <= 0)
        return std::nullopt;
    return pid;
}

bool ProcessIsGone(pid_t pid)
{
    // EPERM: the process exists, it only belongs to someone else.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string ProfileTemporaryPath(const std::string& target, unsigned attempt)
{
    // A bare file name gets no folder, so its temporary lands in the current folder as well.
    const std::string folder = target.find('/') == std::string::npos ? std::string() : FolderOf(target) + "/";
    return folder + TemporaryPrefix(target) + std::to_string(::getpid()) + "-" +
           std::to_string(temporaryCounter.fetch_add(1) + attempt);
}

std::size_t RemoveStaleProfileTemporaries(const std::string& path)
{
    FileError ignored;
    const std::optional<std::string> target = ResolveLinkTarget(path, &ignored);
    if (!target)
        return 0;
    const TSysResult opened = SysOpen(FolderOf(*target), O_RDONLY | O_DIRECTORY);
    if (!opened.Ok())
        return 0;
    // On success the stream owns the descriptor and closedir closes it; only on failure must it be
    // closed here.
    DIR* folder = ::fdopendir(static_cast<int>(opened.Value));
    if (folder == nullptr) {
        static_cast<void>(::close(static_cast<int>(opened.Value)));
        return 0;
    }
    const std::string prefix = TemporaryPrefix(*target);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix))
            continue;
        const std::optional<pid_t> writer = WriterOf(name.substr(prefix.size()));
        if (!writer || *writer == ::getpid() || !ProcessIsGone(*writer))
            continue;
        struct stat info {};
        // Looks at the entry itself, so a symbolic link stays even when it points to a regular
        // file.
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::unlinkat(::dirfd(folder), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(folder);
    return removed;
}
