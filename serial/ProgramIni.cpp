/*
 * Chooses where the session file lives, checks the choice and guards writes to it. The
 * executable's folder is tried first, then XDG_CONFIG_HOME, then the home folder; the folder of a
 * per-user choice is examined as well. An objection travels with the choice as Refusal: readers
 * then get a path where nothing can exist, and a write returns the refusal as its error. The
 * choosing asks the system only through TIniPlaces, so it can run on simulated places.
 */
#include "serial/ProgramIni.h"

#include "platform/gui/ExecutablePath.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZANDREL_INSTALL_BINDIR
#define ZANDREL_INSTALL_BINDIR "/usr/local/bin"
#endif

namespace {

constexpr const char* kFileName = "Zandrel.ini";
// Below a device no process can make a file or a folder, root included, so
// that a refused choice reads nothing and no write can land anywhere.
constexpr const char* kNoFile = "/dev/null/Zandrel.ini";

// A relative path is turned down because it would name another place in each working directory. An
// empty string fails too, as its first character is the terminator.
bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string HomeFolder(const TIniPlaces& places)
{
    const char* home = places.Environment("HOME");
    if (IsAbsolute(home))
        return home;
    return places.PasswordHome ? places.PasswordHome() : std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The size test keeps a lone "/" whole, while "/srv/home//" becomes "/srv/home".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Empty when the folder cannot be resolved. Two such results would compare equal, so a caller must
// test one of them before comparing.
std::string ResolvedFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr)
        return {};
    return WithoutTrailingSlashes(resolved);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A file directly below the root gives no folder either, so there is nothing to check or make
    // for it.
    if (slash == std::string::npos || slash == 0)
        return {};
    return path.substr(0, slash);
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// Takes the entry of the effective user, the same id that the folder checks demand as owner. The
// path is returned as a copy, since the entry lies in storage that a later call may overwrite.
std::string PasswordDatabaseHome()
{
    const struct passwd* entry = ::getpwuid(::geteuid());
    if (entry == nullptr || !IsAbsolute(entry->pw_dir))
        return {};
    return entry->pw_dir;
}

QString FromSystemPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Compares with the readable path, so an editor sent to the dead path by a refusal still counts as
// pointing here, and WriteProgramIni can answer with that refusal.
bool PointsAtProgramIni(const TIniEditor& editor, const TProgramIni& ini)
{
    return QFile::encodeName(editor.IniFilePath()).toStdString() == ReadablePath(ini);
}

} // namespace

TProgramIni ChooseProgramIni(const TIniPlaces& places)
{
    // Joined without a slash, so ExecutableFolder must end in one.
    const std::string beside = places.ExecutableFolder + kFileName;
    // A file already beside the executable wins even where the folder is read-only or installed.
    // Without one, the folder must be writable and not an installed one.
    if (!places.ExecutableFolder.empty()
        && (places.FileExists(beside)
            || (places.FolderWritable(places.ExecutableFolder)
                && !places.InstalledFolder(places.ExecutableFolder))))
        return {beside, false, {}};
    const char* config = places.Environment("XDG_CONFIG_HOME");
    if (IsAbsolute(config))
        return {std::string(config) + "/zandrel/" + kFileName, true, {}};
    const std::string home = HomeFolder(places);
    if (home.empty())
        return {{},
                true,
                "there is no home folder for the session file (HOME is not set and the password "
                "database names none)"};
    return {WithoutTrailingSlashes(home) + "/.config/zandrel/" + kFileName, true, {}};
}

TProgramIni CheckedProgramIni(const TIniPlaces& places)
{
    TProgramIni ini = ChooseProgramIni(places);
    // A refusal already set is left alone, as the missing home would otherwise lose its
    // explanation.
    if (ini.PerUser && ini.Refusal.empty())
        ini.Refusal = PerUserFolderProblem(FolderOf(ini.Path), ::geteuid());
    return ini;
}

TIniPlaces SystemIniPlaces()
{
    return TIniPlaces{
        ExecutableFolder(),
        [](const std::string& path) {
            struct stat st {};
            return ::stat(path.c_str(), &st) == 0;
        },
        [](const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; },
        [](const std::string& folder) {
            return IsInstalledFolder(folder, ZANDREL_INSTALL_BINDIR, std::getenv("PATH"));
        },
        [](const char* name) -> const char* { return std::getenv(name); },
        PasswordDatabaseHome,
    };
}

TProgramIni ProgramIni()
{
    return CheckedProgramIni(SystemIniPlaces());
}

std::string ReadablePath(const TProgramIni& ini)
{
    return ini.Refusal.empty() ? ini.Path : kNoFile;
}

std::string ProgramIniPath()
{
    return ReadablePath(ProgramIni());
}

std::string DescribeProgramIni(const TProgramIni& ini)
{
    if (ini.Refusal.empty())
        return ini.Path;
    if (ini.Path.empty())
        return "none (" + ini.Refusal + ")";
    return ini.Path + " (not used: " + ini.Refusal + ")";
}

bool IsInstalledFolder(const std::string& folder, const std::string& installBinFolder, const char* searchPath)
{
    const std::string resolved = ResolvedFolder(folder);
    if (resolved.empty())
        return false;
    if (resolved == ResolvedFolder(installBinFolder))
        return true;
    const std::string path = searchPath != nullptr ? searchPath : "";
    // With "/bin:/usr", 9 characters long, start runs 0, 5, 10 and the loop ends. An empty entry
    // is cut out like any other and then fails the IsAbsolute test.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string entry = path.substr(start, end - start);
        start = end + 1;
        struct stat st {};
        // Being on the search path is not enough: the folder must also belong to root, so a user's
        // own folder on PATH does not count as installed. Both sides are resolved, so an entry
        // that is a link to the folder matches.
        if (IsAbsolute(entry.c_str()) && ResolvedFolder(entry) == resolved && ::stat(resolved.c_str(), &st) == 0
            && st.st_uid == 0)
            return true;
    }
    return false;
}

// Returns the first objection, or nothing. The entry itself is examined with lstat, so a link is
// turned down even where its target would pass.
std::string PerUserFolderProblem(const std::string& folder, uid_t user)
{
    struct stat st {};
    // Not there yet (also below a file): making it will say what is wrong.
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR
                   ? std::string()
                   : "the folder " + folder + " cannot be examined: " + ErrnoText(errno);
    const std::string rule = "; the session file is kept only in a folder of your own that only you may write";
    if (S_ISLNK(st.st_mode))
        return "the folder " + folder + " is a symbolic link" + rule;
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder" + rule;
    if (st.st_uid != user)
        return "the folder " + folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")" + rule;
    // Either write bit is enough: 0775 is turned down for the group's, 0755 passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return "the folder " + folder + " may be written by other users (mode " + mode + ")" + rule;
    }
    return {};
}

std::optional<std::string> CreateIniFolder(const TProgramIni& ini)
{
    const std::string folder = FolderOf(ini.Path);
    if (!ini.PerUser || folder.empty())
        return std::nullopt;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        // Makes the folders from the top down: "/a/b/c" gives "/a", "/a/b", then the whole path
        // once find returns npos. Those already there answer EEXIST and are passed over; new ones
        // are open to their owner only.
        for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
            const std::string part = folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return "the folder " + part + " cannot be made: " + ErrnoText(errno);
            if (at == std::string::npos)
                break;
        }
    }
    // Checked after the making too: what stands there now is what gets the file.
    std::string problem = PerUserFolderProblem(folder, ::geteuid());
    if (!problem.empty())
        return problem;
    return std::nullopt;
}

void PointAtProgramIni(TIniEditor& editor, const TProgramIni& ini)
{
    // A refused choice takes this branch even when it is not per-user, so the editor gets the dead
    // path and not the folder of the executable.
    if (ini.PerUser || !ini.Refusal.empty()) {
        editor.SetFileName(FromSystemPath(ReadablePath(ini)));
        editor.SetFileLocation(PathInFileName);
        return;
    }
    editor.SetFileName(QString::fromLatin1(kFileName));
    editor.SetFileLocation(ApplicationPath);
}

std::optional<TIniWriteError> WriteProgramIni(TIniEditor& editor, const TProgramIni& ini, const TIniEdit& edit)
{
    // An editor pointed at some other file skips the refusal and the folder making, which concern
    // only the program's own file.
    if (PointsAtProgramIni(editor, ini)) {
        // The error names the path that was chosen, not the dead one the editor holds.
        const QString shownPath = FromSystemPath(ini.Path.empty() ? std::string("Zandrel.ini") : ini.Path);
        if (!ini.Refusal.empty())
            return TIniWriteError{shownPath, QString::fromLocal8Bit(ini.Refusal)};
        if (const std::optional<std::string> problem = CreateIniFolder(ini))
            return TIniWriteError{shownPath, QString::fromLocal8Bit(*problem)};
    }
    // The edit must run between this construction and Finish, whose result tells whether the write
    // failed.
    TIniUpdate update(editor);
    edit(editor);
    return update.Finish();
}
