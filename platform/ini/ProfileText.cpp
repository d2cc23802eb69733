/*
 * Answers one question or makes one edit per call on a ProfileDocument parsed afresh from the
 * text. Edits leave the input alone and return new text, so a caller making several must pass each
 * result on to the next call. FitNameList stands apart and works on a list of names only.
 */
#include "platform/ini/ProfileText.h"

#include "platform/ini/ProfileDocument.h"

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key)
{
    return ProfileDocument(text).Value(section, key);
}

std::vector<std::string> ListProfileKeys(std::string_view text, std::string_view section)
{
    return ProfileDocument(text).Keys(section);
}

std::vector<std::string> ListProfileSections(std::string_view text)
{
    return ProfileDocument(text).Sections();
}

bool CanWriteProfileValue(std::string_view section, std::string_view key, std::string_view value)
{
    return ProfileDocument::CanWrite(section, key, value);
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value)
{
    ProfileDocument document(text);
    document.SetValue(section, key, value);
    return document.Text();
}

std::string RemoveProfileKey(std::string_view text, std::string_view section, std::string_view key)
{
    ProfileDocument document(text);
    document.RemoveKey(section, key);
    return document.Text();
}

std::string RemoveProfileSection(std::string_view text, std::string_view section)
{
    ProfileDocument document(text);
    document.RemoveSection(section);
    return document.Text();
}

std::vector<std::string> FitNameList(std::vector<std::string> names, std::size_t capacity)
{
    // Starts at 1 for the closing NUL: "ab" and "cde" need 1 + 3 + 4 = 8 characters.
    std::size_t total = 1;
    for (const std::string& name : names)
        total += name.size() + 1;
    if (total <= capacity)
        return names;
    // The two final NULs are set aside. With capacity 7 the room is 5: "ab" uses 3, and "cde" is
    // cut to "cd". Below 2 the unsigned subtraction would wrap, so the room is 0.
    std::size_t room = capacity >= 2 ? capacity - 2 : 0;
    std::vector<std::string> fitted;
    for (std::string& name : names) {
        if (room == 0)
            break;
        // A name that fits only without its NUL drops to the cut below, which keeps it whole and
        // ends the list.
        if (name.size() + 1 <= room) {
            room -= name.size() + 1;
            fitted.push_back(std::move(name));
            continue;
        }
        fitted.push_back(name.substr(0, room));
        break;
    }
    return fitted;
}
