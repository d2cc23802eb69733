#pragma once
// LoadedProfile: one INI file read and parsed once, asked and edited in
// memory, and written back once. The private-profile functions are each one
// LoadedProfile; a caller with many calls to make (applying or saving a
// session) keeps one for all of them.
//
// The file is read at construction. A missing file is an empty document. A
// file that exists but cannot be read (no permission, larger than
// kMaxProfileFileSize, not a regular file) is an empty document too, but it
// is never written: Save then reports the read's failure, so such a file is
// never overwritten. Save writes only when the text differs from what was
// read (a missing file is not created by edits that leave it empty), through
// ReplaceProfileFile.
//
// Threads: one thread at a time. Errors: FileError, as ProfileFile.h.
#include "platform/ini/FileError.h"
#include "platform/ini/ProfileDocument.h"
#include "platform/ini/ProfileEncoding.h"

#include <optional>
#include <string>
#include <string_view>

class LoadedProfile {
public:
    explicit LoadedProfile(std::string path);

    const std::string& Path() const { return path_; }
    const ProfileDocument& Document() const { return document_; }
    // How the file read holds its names and values; Latin-1 for a missing
    // or unreadable one.
    ProfileEncoding Encoding() const { return encoding_; }
    // Why the file could not be read; nullopt when it was read or is missing.
    const std::optional<FileError>& ReadError() const { return readError_; }

    // Edits as ProfileDocument's. SetValue refuses (false, no change) what
    // ProfileDocument::CanWrite refuses; the removals say whether something
    // went.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    // Writes the edited document once. nullopt when it was written or there
    // was nothing to write.
    std::optional<FileError> Save();

private:
    std::string path_;
    std::string original_;
    bool existed_ = false;
    bool edited_ = false;
    std::optional<FileError> readError_;
    ProfileEncoding encoding_ = ProfileEncoding::Latin1;
    ProfileDocument document_;
};
