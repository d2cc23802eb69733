/*
 * Serves every private-profile call with a LoadedProfile of its own, so the path is read afresh
 * each time. Reads copy an answer out of the parsed document and cut it to the caller's capacity;
 * writes and removals edit the document and then call Save, whose result decides success.
 */
#include "platform/ini/PrivateProfile.h"

#include "platform/ini/LoadedProfile.h"
#include "platform/ini/ProfileText.h"

namespace {

// Capacity counts a closing NUL, so 5 keeps at most 4 characters and 1 keeps none. Zero is handled
// first because capacity - 1 would wrap round to a huge length.
std::string CutToCapacity(std::string_view text, std::size_t capacity)
{
    if (capacity == 0)
        return {};
    return std::string(text.substr(0, capacity - 1));
}

} // namespace

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity,
                              const std::string& path)
{
    const std::optional<std::string> value = LoadedProfile(path).Document().Value(section, key);
    return CutToCapacity(value ? std::string_view(*value) : defaultValue, capacity);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path)
{
    LoadedProfile profile(path);
    return profile.SetValue(section, key, value) && !profile.Save().has_value();
}

bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& path)
{
    LoadedProfile profile(path);
    // The result is dropped on purpose: a key that was not there leaves nothing to save, which
    // counts as success.
    profile.RemoveKey(section, key);
    return !profile.Save().has_value();
}

bool DeleteProfileSection(std::string_view section, const std::string& path)
{
    LoadedProfile profile(path);
    profile.RemoveSection(section);
    return !profile.Save().has_value();
}

std::vector<std::string> ProfileKeys(std::string_view section, std::size_t capacity,
                                     const std::string& path)
{
    return FitNameList(LoadedProfile(path).Document().Keys(section), capacity);
}

std::vector<std::string> ProfileSectionNames(std::size_t capacity, const std::string& path)
{
    return FitNameList(LoadedProfile(path).Document().Sections(), capacity);
}
