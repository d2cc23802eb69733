/*
 * Holds one INI file in memory between reading and saving. The constructor reads and parses the
 * text, the edit methods change only the document and set edited_, and Save writes the file when
 * the text differs from original_, which then becomes the new text.
 */
#include "platform/ini/LoadedProfile.h"

#include "platform/ini/ProfileFile.h"

#include <cerrno>

LoadedProfile::LoadedProfile(std::string path) : path_(std::move(path))
{
    FileError error;
    std::optional<std::string> text = ReadProfileFile(path_, &error);
    if (!text) {
        // A missing file is no error: the profile starts empty and Save may create it. Other
        // failures are kept, so that Save refuses to replace contents that were not read.
        if (error.code != ENOENT)
            readError_ = error;
        return;
    }
    existed_ = true;
    original_ = std::move(*text);
    encoding_ = DetectProfileEncoding(original_);
    document_ = ProfileDocument(original_);
}

bool LoadedProfile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (!ProfileDocument::CanWrite(section, key, value))
        return false;
    edited_ = true;
    document_.SetValue(section, key, value);
    return true;
}

bool LoadedProfile::RemoveKey(std::string_view section, std::string_view key)
{
    // Set even if no such key exists; Save compares the texts and writes nothing when they match.
    edited_ = true;
    return document_.RemoveKey(section, key);
}

bool LoadedProfile::RemoveSection(std::string_view section)
{
    edited_ = true;
    return document_.RemoveSection(section);
}

std::optional<FileError> LoadedProfile::Save()
{
    if (!edited_)
        return std::nullopt;
    if (readError_)
        return readError_;
    std::string text = document_.Text();
    // For a file that did not exist, an empty document counts as unchanged, so no empty file is
    // created.
    if (existed_ ? text == original_ : text.empty()) {
        edited_ = false;
        return std::nullopt;
    }
    // After a failure edited_ stays set and original_ keeps the old text, so a later Save tries
    // again.
    if (std::optional<FileError> error = ReplaceProfileFile(path_, text))
        return error;
    original_ = std::move(text);
    existed_ = true;
    edited_ = false;
    return std::nullopt;
}
