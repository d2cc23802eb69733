#pragma once
// Where the program's INI file (sessions, options and the port table) lives,
// and how it is written.
//
// The file is "Zandrel.ini" in the folder of the executable when that folder
// already holds the file (a copy kept there on purpose), or when the user may
// write there and the program is not an installed one (a portable copy, a
// build folder). An installed program is one in the bin folder of the prefix
// it was built for, or in a folder of PATH that belongs to root: it never
// makes a file beside itself, whoever runs it. Otherwise the file is
// $XDG_CONFIG_HOME/zandrel/Zandrel.ini, which is ~/.config/zandrel/Zandrel.ini
// when the variable is unset or not absolute; the home folder is $HOME when
// that is absolute, else the user's home in the password database.
//
// The per-user folder is used only when it is a real folder (not a symbolic
// link) owned by the user and not writable by group or others; a folder that
// is not there yet is made (mode 0700) by the first write. A folder that
// fails the check, or a user without a home, makes the choice a refusal: no
// session file is read or written, and every write reports why.
//
// Every write of the file (a session, the port table, a deletion) goes
// through WriteProgramIni, which makes the per-user folder when needed and
// returns a failure to show, as a failed save does.
//
// Threads: the choice, any thread, with no application object; the
// functions taking the INI component, the UI thread (the component's rule).
#include "kit/Korvanemisc.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

struct TIniPlaces {
    std::string ExecutableFolder;   // ends with "/"
    std::function<bool(const std::string& path)> FileExists;
    std::function<bool(const std::string& folder)> FolderWritable;
    // True for the folder of an installed program (see above).
    std::function<bool(const std::string& folder)> InstalledFolder;
    std::function<const char*(const char* name)> Environment;
    // The user's home folder in the password database; "" when it names none.
    std::function<std::string()> PasswordHome;
};

struct TProgramIni {
    std::string Path;       // the file chosen ("" when the user has no home)
    bool PerUser = false;   // in the user's configuration folder
    std::string Refusal;    // why no file is used; empty when Path is
};

// The rule above over the given places, without the folder check; pure.
TProgramIni ChooseProgramIni(const TIniPlaces& places);

// The rule above with the check of the per-user folder for this process's
// user.
TProgramIni CheckedProgramIni(const TIniPlaces& places);

// This process's places: its executable's folder, the file system, its
// environment and its password database entry.
TIniPlaces SystemIniPlaces();

// The rule above for this process, the folder check included.
TProgramIni ProgramIni();

// The file this process reads and writes: the chosen one, or when refused a
// path that no process can create, so that reads find nothing.
std::string ProgramIniPath();
std::string ReadablePath(const TProgramIni& ini);

// The file as named to the user: its path, and the refusal when there is one.
std::string DescribeProgramIni(const TProgramIni& ini);

// True for the folder of an installed program: installBinFolder (the bin
// folder of the build's prefix), or a folder of searchPath (PATH's value)
// that belongs to root. Folders are compared after resolving links.
bool IsInstalledFolder(const std::string& folder, const std::string& installBinFolder, const char* searchPath);

// Why folder may not hold the per-user file: a symbolic link or other
// non-folder, another owner than user, or writable by group or others.
// Empty when it may, and when it does not exist.
std::string PerUserFolderProblem(const std::string& folder, uid_t user);

// For the per-user file: creates its folder and the missing parents (mode
// 0700, as the user's configuration folders are) and checks it. Returns why
// the file cannot be written there. Does nothing for a file beside the
// program.
std::optional<std::string> CreateIniFolder(const TProgramIni& ini);

// Points the INI component at the file: the one beside the program as
// "Zandrel.ini" in the application's folder (ApplicationPath), the per-user
// one (or the unreadable path of a refusal) by its full path (PathInFileName).
void PointAtProgramIni(TIniEditor& editor, const TProgramIni& ini);

// One write: edit runs on the component inside one update, written once.
// While the component points at the program's file, a refusal or a folder
// that cannot be made fails the write before anything is written; a
// component pointed elsewhere is written as it is.
using TIniEdit = std::function<void(TIniEditor&)>;
std::optional<TIniWriteError> WriteProgramIni(TIniEditor& editor, const TProgramIni& ini, const TIniEdit& edit);
