#include "platform/ini/PrivateProfile.h"

#include "platform/ini/ProfileFile.h"
#include "platform/ini/ProfileText.h"

#include <cerrno>
#include <functional>
#include <optional>

namespace {

std::string CutToCapacity(std::string_view text, std::size_t capacity)
{
    if (capacity == 0)
        return {};
    return std::string(text.substr(0, capacity - 1));
}

// Reads the file, applies edit and writes the result back when it differs. A
// missing file counts as empty; any other read failure refuses the write, so
// a file that cannot be read is never overwritten.
bool EditFile(const std::string& path, bool createMissing,
              const std::function<std::string(std::string_view)>& edit)
{
    FileError error;
    std::optional<std::string> text = ReadProfileFile(path, &error);
    if (!text && error.code != ENOENT)
        return false;
    if (!text && !createMissing)
        return true;
    const std::string edited = edit(text ? *text : std::string_view());
    if (text && edited == *text)
        return true;
    return !ReplaceProfileFile(path, edited).has_value();
}

} // namespace

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity,
                              const std::string& path)
{
    const std::optional<std::string> text = ReadProfileFile(path);
    if (!text)
        return CutToCapacity(defaultValue, capacity);
    const std::optional<std::string> value = FindProfileValue(*text, section, key);
    return CutToCapacity(value ? std::string_view(*value) : defaultValue, capacity);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path)
{
    if (!CanWriteProfileValue(section, key, value))
        return false;
    return EditFile(path, true, [&](std::string_view text) {
        return SetProfileValue(text, section, key, value);
    });
}

bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& path)
{
    return EditFile(path, false, [&](std::string_view text) {
        return RemoveProfileKey(text, section, key);
    });
}

bool DeleteProfileSection(std::string_view section, const std::string& path)
{
    return EditFile(path, false, [&](std::string_view text) {
        return RemoveProfileSection(text, section);
    });
}

std::vector<std::string> ProfileKeys(std::string_view section, std::size_t capacity,
                                     const std::string& path)
{
    const std::optional<std::string> text = ReadProfileFile(path);
    if (!text)
        return {};
    return FitNameList(ListProfileKeys(*text, section), capacity);
}

std::vector<std::string> ProfileSectionNames(std::size_t capacity, const std::string& path)
{
    const std::optional<std::string> text = ReadProfileFile(path);
    if (!text)
        return {};
    return FitNameList(ListProfileSections(*text), capacity);
}
