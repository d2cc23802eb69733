#pragma once
// Where the program's INI file (sessions, options and the port table) lives:
// "Zandrel.ini" in the folder of the executable whenever that folder already
// holds the file or the user may write there (a portable copy, a build
// folder); otherwise $XDG_CONFIG_HOME/zandrel/Zandrel.ini, which is
// ~/.config/zandrel/Zandrel.ini when the variable is unset or not absolute.
// The per-user folder is created by the first save that needs it. The
// window's INI component is pointed at the file chosen here.
//
// Threads: the choice, any thread, with no application object; the
// functions taking the INI component, the UI thread (the component's rule).
// Errors: none reported; a folder that cannot be made shows in the save.
#include <functional>
#include <string>

class TIniEditor;

struct TIniPlaces {
    std::string ExecutableFolder;   // ends with "/"
    std::function<bool(const std::string& path)> FileExists;
    std::function<bool(const std::string& folder)> FolderWritable;
    std::function<const char*(const char* name)> Environment;
};

struct TProgramIni {
    std::string Path;
    bool PerUser = false;   // in the user's configuration folder
};

// The rule above over the given places; pure.
TProgramIni ChooseProgramIni(const TIniPlaces& places);

// The rule above for this process.
TProgramIni ProgramIni();
std::string ProgramIniPath();

// For the per-user file: creates its folder and the missing parents (mode
// 0700, as the user's configuration folders are), so that a save can create
// the file. Does nothing when the folder exists, or for a file beside the
// program; a failure shows in the save.
void CreateIniFolder(const TProgramIni& ini);

// Points the INI component at the file: the one beside the program as
// "Zandrel.ini" in the application's folder (ApplicationPath), the per-user
// one by its full path (PathInFileName).
void PointAtProgramIni(TIniEditor& editor, const TProgramIni& ini);

// Before a save: while the INI component still points at the program's INI
// file, the per-user file's folder is made (CreateIniFolder); a component
// pointed elsewhere is left alone.
void PrepareProgramIniSave(const TIniEditor& editor, const TProgramIni& ini);
