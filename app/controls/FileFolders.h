#pragma once
// The folder each kind of file was last chosen in, so that the file dialogs
// for that kind open there instead of in the working directory: captures
// (written by "Capture..." and read by "Open capture..."), logs, printing to
// a file, the monitor's rows saved as text, files sent, and selections saved.
//
// Kept in section "Options" of the INI file (CaptureFolder, LogFolder,
// PrintFolder, TextFolder, SendFolder, SelectionFolder; ProfileValue.h: a folder the file could not give
// back whole is kept for this run only): read by Read at the start, written
// by Save as part of the session save, only for the kinds chosen in this run.
// A kept folder that is gone gives no folder: the dialog then opens where it
// would without one.
//
// Threads: the user-interface thread only.
#include <QString>

#include <array>

class TIniEditor;

enum class FileKind { Capture, Log, PrintToFile, Text, Send, Selection };

class FileFolders {
public:
    void Read(TIniEditor& ini);
    // Part of a save.
    void Save(TIniEditor& ini) const;

    // The folder for kind's dialog; empty when none is known.
    QString Folder(FileKind kind) const;
    // Where kind's dialog starts: fileName in the folder, or fileName alone
    // when no folder is known.
    QString StartPath(FileKind kind, const QString& fileName = {}) const;
    // The user chose path (a file; relative to the working directory) for
    // kind: its folder is kind's from now on.
    void Chose(FileKind kind, const QString& path);

private:
    static constexpr std::size_t kKinds = 6;
    std::array<QString, kKinds> kept_;   // read from the file
    std::array<QString, kKinds> chosen_; // chosen in this run
};
