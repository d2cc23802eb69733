#pragma once
// TIniEditor: typed access to one INI file with the rules of the
// private-profile file functions. Outside an update every operation goes
// straight to the file (nothing is cached, no opening or flushing); booleans
// are stored as "True" / "False", integers in decimal, reals with 15
// significant digits and "." as decimal separator (IniValueText.h).
//
// Updates: between BeginUpdate and EndUpdate every operation works on one
// copy of the file, read and parsed once by BeginUpdate, and EndUpdate writes
// it back once, when something changed. Results are those of the same
// operations made one by one on the file. A caller with many operations
// (applying or saving a session) reads the file once and writes it once.
// Updates nest; only the outermost EndUpdate writes. CancelUpdate drops the
// copy with its changes.
//
// Texts are QString; the file holds them in its own encoding, decided from
// its bytes when it is read (ProfileEncoding.h): UTF-8 for a file with a
// byte-order mark or one that is valid UTF-8 with at least one multi-byte
// character, Latin-1 for any other file and a new one. A name or value the
// file's encoding cannot hold is not written (the write does nothing), and a
// read of such a name gives Default. The file's own name and folder are in
// the system's file-name encoding (UTF-8).
//
// Where the file lives (the Linux form of the rules this component has always
// had; "/" is the folder separator, "\" an ordinary character):
//   - the base folder is worked out each time FileLocation is assigned, also
//     with its current value: ApplicationPath gives the folder of the running
//     executable, WindowsPath the user's configuration folder
//     ($XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config),
//     PathInFileName nothing. It ends in "/" when not empty. A component
//     created in code has an empty base folder until FileLocation is assigned,
//     as a component loaded with its form would be.
//   - the full path: FileName unchanged when the base folder is empty or
//     FileName is absolute (begins with "/", where a drive letter stood on
//     the old platform), else base folder + FileName; ".INI" appended when the
//     path contains no "." anywhere. A path that still names no folder (no
//     "/" in it) is looked for in the configuration folder, as the old
//     platform looked for such names in its system folder.
//
// Limits: a value read is cut to 255 bytes of the file (255 characters in a
// Latin-1 file; in UTF-8 a character cut in two is dropped); a section or key
// longer than 255 characters is not passed on at all (reads give Default,
// writes and deletions do nothing), since cutting it would name another
// entry. Lists hold what fits into 32000 bytes.
//
// Threads: the user-interface thread only. Errors: reads fall back to
// Default and lists stay empty; a failed write is lost without notice outside
// an update, and reported by EndUpdate (the file and the reason in words).
#include "platform/ini/ProfileEncoding.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>

class LoadedProfile;

enum TFileLocation { ApplicationPath, WindowsPath, PathInFileName };

// Why an update could not be written: the file's full path and the reason.
struct TIniWriteError {
    QString FileName;
    QString Reason;
};

class TIniEditor : public QObject {
    Q_OBJECT

public:
    explicit TIniEditor(QObject* owner = nullptr);
    ~TIniEditor() override;

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& value);
    TFileLocation FileLocation() const { return fileLocation_; }
    void SetFileLocation(TFileLocation value);

    void WriteBool(const QString& Section, const QString& Key, bool Value);
    void WriteChar(const QString& Section, const QString& Key, QChar Value);
    void WriteInt(const QString& Section, const QString& Key, qint32 Value);
    void WriteReal(const QString& Section, const QString& Key, long double Value);
    void WriteStr(const QString& Section, const QString& Key, const QString& Value);
    bool ReadBool(const QString& Section, const QString& Key, bool Default);
    QChar ReadChar(const QString& Section, const QString& Key, QChar Default);
    qint32 ReadInt(const QString& Section, const QString& Key, qint32 Default);
    long double ReadReal(const QString& Section, const QString& Key, long double Default);
    QString ReadStr(const QString& Section, const QString& Key, const QString& Default);
    void ReadSection(const QString& Section, QStringList& Strings);
    void ReadValues(const QString& Section, QStringList& Strings);
    void ReadAllSections(QStringList& Strings);
    void InitEntry(const QString& Section, const QString& Key);
    void InitSection(const QString& Section);
    void EraseSection(const QString& Section);
    void EraseEntry(const QString& Section, const QString& Key);

    void BeginUpdate();
    std::optional<TIniWriteError> EndUpdate();
    void CancelUpdate();

    // The encoding of the file as it is now (or of the update's copy).
    ProfileEncoding Encoding();
    // True when the file's encoding can hold text.
    bool CanHold(const QString& text);
    // Removes the temporary files that writers of this file left when they
    // were killed (ProfileTemporaries.h); how many went.
    std::size_t RemoveStaleTemporaries();

    // The folder put before a relative FileName ("" or ending in "/").
    QString BaseFolder() const { return baseFolder_; }
    // The file the next operation works on.
    QString IniFilePath() const;

private:
    void ReadNameList(const QString& Section, QStringList& Strings);
    // Runs operation on the update's copy, or on the file read now for it
    // alone (written back at once when editing).
    template <typename Operation>
    auto Reading(Operation&& operation);
    template <typename Operation>
    void Editing(Operation&& operation);

    QString fileName_;
    TFileLocation fileLocation_ = ApplicationPath;
    QString baseFolder_;
    QStringList keyList_;
    std::unique_ptr<LoadedProfile> update_;
    int updateDepth_ = 0;
};

// One update of an editor for the length of a scope: Finish ends it and
// reports a failed write; leaving the scope without Finish (an exception on
// the way) drops the update's changes unwritten.
class TIniUpdate {
public:
    explicit TIniUpdate(TIniEditor& ini) : ini_(ini) { ini_.BeginUpdate(); }
    ~TIniUpdate()
    {
        if (!finished_)
            ini_.CancelUpdate();
    }
    TIniUpdate(const TIniUpdate&) = delete;
    TIniUpdate& operator=(const TIniUpdate&) = delete;
    std::optional<TIniWriteError> Finish()
    {
        finished_ = true;
        return ini_.EndUpdate();
    }

private:
    TIniEditor& ini_;
    bool finished_ = false;
};
