#include "platform/ini/ProfileFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<ProfileCommitHook> commitHook{nullptr};
std::atomic<unsigned> temporaryCounter{0};

// Each wrapper returns the call's result and, on failure, the call's name
// with errno.
struct SysResult {
    long value = 0;
    FileError error;
    explicit operator bool() const { return value >= 0; }
};

SysResult Check(long value, const char* call)
{
    SysResult result;
    result.value = value;
    if (value < 0)
        result.error = FileError{call, errno};
    return result;
}

SysResult SysOpen(const std::string& path, int flags, mode_t mode = 0)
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

SysResult SysWrite(int fd, const char* data, std::size_t size)
{
    long put;
    do {
        put = ::write(fd, data, size);
    } while (put < 0 && errno == EINTR);
    return Check(put, "write");
}

SysResult SysClose(int fd)
{
    return Check(::close(fd), "close");
}

SysResult Fail(const char* call, int code)
{
    errno = code;
    return Check(-1, call);
}

// Closes on every path; a failing close of a descriptor we only read from
// loses nothing, so callers that wrote check Close themselves.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fFd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fFd >= 0)
            static_cast<void>(::close(fFd));
    }
    int Get() const { return fFd; }
    SysResult Close()
    {
        const int fd = fFd;
        fFd = -1;
        return SysClose(fd);
    }

private:
    int fFd;
};

// The file a symbolic link at path names, so that the link survives.
std::string ResolveTarget(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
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

std::string TemporaryPath(const std::string& target, unsigned attempt)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(temporaryCounter.fetch_add(1) + attempt);
}

SysResult WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const SysResult put = SysWrite(fd, content.data(), content.size());
        if (!put)
            return put;
        content.remove_prefix(static_cast<std::size_t>(put.value));
    }
    return SysResult{};
}

// Writes content into a new temporary file beside target and syncs it.
SysResult WriteTemporary(const std::string& target, std::string_view content,
                         const struct stat* existing, std::string* temporary)
{
    SysResult opened;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        *temporary = TemporaryPath(target, attempt);
        opened = SysOpen(*temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (opened || opened.error.code != EEXIST)
            break;
    }
    if (!opened)
        return opened;
    FileDescriptor file(static_cast<int>(opened.value));
    SysResult step;
    if (existing != nullptr)
        step = Check(::fchmod(file.Get(), existing->st_mode & 07777), "fchmod");
    if (step)
        step = WriteAll(file.Get(), content);
    if (step)
        step = Check(::fsync(file.Get()), "fsync");
    const SysResult closed = file.Close();
    if (step && !closed)
        step = closed;
    if (!step)
        static_cast<void>(::unlink(temporary->c_str()));
    return step;
}

// The rename is durable only once the folder is synced; a failure here comes
// after the new file is already in place, so it is not reported as a failed
// write.
void SyncFolder(const std::string& folder)
{
    const SysResult opened = SysOpen(folder, O_RDONLY | O_DIRECTORY);
    if (!opened)
        return;
    FileDescriptor dir(static_cast<int>(opened.value));
    static_cast<void>(::fsync(dir.Get()));
}

} // namespace

std::optional<std::string> ReadProfileFile(const std::string& path, FileError* error)
{
    FileError ignored;
    FileError& failure = error != nullptr ? *error : ignored;
    // O_NONBLOCK keeps a FIFO in place of the file from blocking the open.
    const SysResult opened = SysOpen(path, O_RDONLY | O_NONBLOCK);
    if (!opened) {
        failure = opened.error;
        return std::nullopt;
    }
    FileDescriptor file(static_cast<int>(opened.value));
    struct stat info {};
    SysResult step = SysFstat(file.Get(), &info);
    if (step && !S_ISREG(info.st_mode))
        step = Fail("open", S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (step && static_cast<unsigned long long>(info.st_size) > kMaxProfileFileSize)
        step = Fail("fstat", EFBIG);
    std::string content;
    char buffer[65536];
    while (step) {
        step = SysRead(file.Get(), buffer, sizeof buffer);
        if (!step || step.value == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(step.value));
        if (content.size() > kMaxProfileFileSize)
            step = Fail("read", EFBIG);
    }
    if (!step) {
        failure = step.error;
        return std::nullopt;
    }
    return content;
}

std::optional<FileError> ReplaceProfileFile(const std::string& path, std::string_view content)
{
    const std::string target = ResolveTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return FileError{"stat", EISDIR};
    // Root may write anything, so a file that nobody may write is refused on
    // its mode bits as well.
    if (exists && ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return FileError{"access", EACCES};
    std::string temporary;
    SysResult step = WriteTemporary(target, content, exists ? &existing : nullptr, &temporary);
    if (!step)
        return step.error;
    const ProfileCommitHook hook = commitHook.load();
    if (hook != nullptr && !hook(temporary)) {
        static_cast<void>(::unlink(temporary.c_str()));
        return FileError{"commit", ECANCELED};
    }
    step = Check(::rename(temporary.c_str(), target.c_str()), "rename");
    if (!step) {
        static_cast<void>(::unlink(temporary.c_str()));
        return step.error;
    }
    SyncFolder(FolderOf(target));
    return std::nullopt;
}

void SetProfileCommitHook(ProfileCommitHook hook)
{
    commitHook.store(hook);
}
