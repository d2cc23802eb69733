#pragma once
// The private-profile rules as pure functions over the text of an INI file,
// with no file access: each parses the text into a ProfileDocument (the
// parsing core; rules in ProfileDocument.h and PrivateProfile.h), asks or
// edits it once and, for edits, returns its text. Any byte sequence is
// accepted; nothing here can fail.
//
// Threads: any; the functions keep no state.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value of key in the first section called section, with blanks around it
// and one pair of enclosing quotes removed; nullopt when the section or the
// key is missing or the key line has no '='.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The key names of the first section called section, in file order.
std::vector<std::string> ListProfileKeys(std::string_view text, std::string_view section);

// The names of all section headers, in file order.
std::vector<std::string> ListProfileSections(std::string_view text);

// True when section, key and value can be written so that a following read
// finds the value under those names again: no CR, LF or NUL anywhere, no tab
// at either end of the section or key, no ']' in the section, no '=' in the
// key, and a key that does not begin with '[' or ';' once blanks are taken off.
bool CanWriteProfileValue(std::string_view section, std::string_view key, std::string_view value);

// The text with key set to value (the caller checked CanWriteProfileValue).
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

// The text without the first key line of that name in the first section of
// that name; the text unchanged when there is none.
std::string RemoveProfileKey(std::string_view text, std::string_view section, std::string_view key);

// The text without the first section of that name: its header and every line
// up to its last key line (comments between keys included; comment and blank
// lines after the last key stay, as they usually introduce what follows).
std::string RemoveProfileSection(std::string_view text, std::string_view section);

// names as a platform list buffer of capacity characters would hold them: each
// name ended by a NUL, the whole by a second NUL. A list that does not fit
// keeps capacity - 2 characters, so its last name is cut short.
std::vector<std::string> FitNameList(std::vector<std::string> names, std::size_t capacity);
