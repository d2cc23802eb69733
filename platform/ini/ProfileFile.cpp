#include "platform/ini/ProfileFile.h"

#include "platform/ini/FileCalls.h"
#include "platform/ini/ProfileTemporaries.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<ProfileCommitHook> commitHook{nullptr};

bool IsRoot()
{
    return ::geteuid() == 0;
}

// A rename would drop the other hard links, or hand the file to the caller.
bool MustRewriteInPlace(const struct stat& existing)
{
    return existing.st_nlink > 1 || (!IsRoot() && existing.st_uid != ::geteuid());
}

// Gives the temporary file the old file's owner and group (root may give any;
// an owner may choose one of its groups) and then its permission bits, as
// changing the owner clears set-id bits.
TSysResult TakeOverIdentity(int fd, const struct stat& existing)
{
    struct stat fresh {};
    TSysResult step = SysFstat(fd, &fresh);
    if (step.Ok() && (fresh.st_uid != existing.st_uid || fresh.st_gid != existing.st_gid)) {
        const uid_t owner = IsRoot() ? existing.st_uid : static_cast<uid_t>(-1);
        step = SysCall("fchown", ::fchown(fd, owner, existing.st_gid));
    }
    if (step.Ok())
        step = SysCall("fchmod", ::fchmod(fd, existing.st_mode & 07777));
    return step;
}

enum class TemporaryStage { NotCreated, Failed, Written };

// Writes content into a new temporary file beside target and syncs it.
TemporaryStage WriteTemporary(const std::string& target, std::string_view content, const struct stat* existing,
                              std::string* temporary, TSysResult* step)
{
    TSysResult opened;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        *temporary = ProfileTemporaryPath(target, attempt);
        opened = SysOpen(*temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (opened.Ok() || opened.Error != EEXIST)
            break;
    }
    if (!opened.Ok()) {
        *step = opened;
        return TemporaryStage::NotCreated;
    }
    FileDescriptor file(static_cast<int>(opened.Value));
    *step = TSysResult{};
    // An identity the caller may not give is no failure of the write: the
    // file is then rewritten in place, which keeps it.
    if (existing != nullptr && !TakeOverIdentity(file.Get(), *existing).Ok()) {
        static_cast<void>(::unlink(temporary->c_str()));
        return TemporaryStage::NotCreated;
    }
    *step = SysWriteAll(file.Get(), content);
    if (step->Ok())
        *step = SysCall("fsync", ::fsync(file.Get()));
    const TSysResult closed = file.Close();
    if (step->Ok() && !closed.Ok())
        *step = closed;
    if (!step->Ok()) {
        static_cast<void>(::unlink(temporary->c_str()));
        return TemporaryStage::Failed;
    }
    return TemporaryStage::Written;
}

// Claims the room the new content needs before anything is overwritten. A
// file system that cannot reserve space goes on without.
TSysResult ReserveSpace(int fd, std::size_t size, const struct stat& existing)
{
    if (static_cast<off_t>(size) <= existing.st_size)
        return TSysResult{};
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return TSysResult{};
    if (errno == EOPNOTSUPP || errno == ENOSYS)
        return TSysResult{};
    return SysCall("fallocate", -1);
}

std::optional<FileError> RewriteInPlace(const std::string& target, std::string_view content)
{
    const TSysResult opened = SysOpen(target, O_WRONLY | O_NONBLOCK);
    if (!opened.Ok())
        return FileErrorOf(opened);
    FileDescriptor file(static_cast<int>(opened.Value));
    struct stat existing {};
    TSysResult step = SysFstat(file.Get(), &existing);
    if (step.Ok() && !S_ISREG(existing.st_mode))
        step = SysFailure(kFileTypeCheck, EINVAL);
    if (step.Ok())
        step = ReserveSpace(file.Get(), content.size(), existing);
    if (step.Ok())
        step = SysWriteAll(file.Get(), content, 0);
    if (step.Ok())
        step = SysCall("ftruncate", ::ftruncate(file.Get(), static_cast<off_t>(content.size())));
    if (step.Ok())
        step = SysCall("fsync", ::fsync(file.Get()));
    const TSysResult closed = file.Close();
    if (step.Ok() && !closed.Ok())
        step = closed;
    if (!step.Ok())
        return FileErrorOf(step);
    return std::nullopt;
}

// The rename is durable only once the folder is synced; a failure here comes
// after the new file is already in place, so it is not reported as a failed
// write.
void SyncFolder(const std::string& folder)
{
    const TSysResult opened = SysOpen(folder, O_RDONLY | O_DIRECTORY);
    if (!opened.Ok())
        return;
    FileDescriptor dir(static_cast<int>(opened.Value));
    static_cast<void>(::fsync(dir.Get()));
}

} // namespace

std::optional<std::string> ReadProfileFile(const std::string& path, FileError* error)
{
    FileError ignored;
    FileError& failure = error != nullptr ? *error : ignored;
    // O_NONBLOCK keeps a FIFO in place of the file from blocking the open.
    const TSysResult opened = SysOpen(path, O_RDONLY | O_NONBLOCK);
    if (!opened.Ok()) {
        failure = FileErrorOf(opened);
        return std::nullopt;
    }
    FileDescriptor file(static_cast<int>(opened.Value));
    struct stat info {};
    TSysResult step = SysFstat(file.Get(), &info);
    if (step.Ok() && !S_ISREG(info.st_mode))
        step = SysFailure(kFileTypeCheck, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (step.Ok() && static_cast<unsigned long long>(info.st_size) > kMaxProfileFileSize)
        step = SysFailure("fstat", EFBIG);
    std::string content;
    if (step.Ok())
        content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (step.Ok()) {
        step = SysRead(file.Get(), buffer, sizeof buffer);
        if (!step.Ok() || step.Value == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(step.Value));
        if (content.size() > kMaxProfileFileSize)
            step = SysFailure("read", EFBIG);
    }
    if (!step.Ok()) {
        failure = FileErrorOf(step);
        return std::nullopt;
    }
    return content;
}

std::optional<FileError> ReplaceProfileFile(const std::string& path, std::string_view content)
{
    if (content.size() > kMaxProfileFileSize)
        return FileError{kSizeLimitCheck, EFBIG};
    FileError error;
    const std::optional<std::string> resolved = ResolveLinkTarget(path, &error);
    if (!resolved)
        return error;
    const std::string& target = *resolved;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return FileError{kFileTypeCheck, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL};
    // Root may write anything, so a file that nobody may write is refused on
    // its mode bits as well.
    if (exists && ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return FileError{kPermissionCheck, EACCES};
    if (exists && MustRewriteInPlace(existing))
        return RewriteInPlace(target, content);
    std::string temporary;
    TSysResult step;
    switch (WriteTemporary(target, content, exists ? &existing : nullptr, &temporary, &step)) {
    case TemporaryStage::NotCreated:
        if (exists)
            return RewriteInPlace(target, content);
        return FileErrorOf(step);
    case TemporaryStage::Failed: return FileErrorOf(step);
    case TemporaryStage::Written: break;
    }
    const ProfileCommitHook hook = commitHook.load();
    if (hook != nullptr && !hook(temporary)) {
        static_cast<void>(::unlink(temporary.c_str()));
        return FileError{"commit", ECANCELED};
    }
    step = SysCall("rename", ::rename(temporary.c_str(), target.c_str()));
    if (!step.Ok()) {
        static_cast<void>(::unlink(temporary.c_str()));
        return FileErrorOf(step);
    }
    SyncFolder(FolderOf(target));
    return std::nullopt;
}

void SetProfileCommitHook(ProfileCommitHook hook)
{
    commitHook.store(hook);
}
