#pragma once
// Private-profile (INI) file functions: typed-free text access to one INI file
// by section and key, each call a complete read or read-modify-write of the
// file. Nothing is cached: every call sees the file as it is now.
//
// Matching: section and key names compare without regard to the case of ASCII
// letters; spaces around the section and key arguments are ignored. Blanks
// around names and values in the file are ignored when reading, and a value in
// one matching pair of '"' or '\'' loses that pair. A line whose first non-blank
// character is ';' is a comment. The first of two equal keys wins; of two
// sections with the same name only the first is searched (lists show both).
//
// Writing keeps every other byte of the file: comments, blank lines, text
// before the first section, unknown sections, and the line ends the file
// already uses (CR LF, CR or LF). A new file is written with LF line ends. A
// new section goes at the end of the file, a new key right after the last key
// line of its section; an existing key is replaced in place, keeping the
// spelling of section and key already in the file. Every write replaces the
// file as ProfileFile.h says (temporary file in the same folder, fsync,
// rename, keeping owner, mode and links; in place where that cannot keep
// them), so a failed write leaves the old file as it was.
//
// Threads: any thread, but calls on the same file from several threads or
// processes are not serialised (last writer wins, the file is never damaged).
// A non-blank line inside a section that is neither a comment nor a header is
// a key line; without '=' it is listed but reads as the default.
//
// Errors: reads fall back to the default or an empty list; writes return false
// when the file could not be replaced (missing folder, no permission, full
// disk) and then leave the file unchanged.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The value of key in section, cut to capacity - 1 characters (empty for a
// capacity of 0), or defaultValue (cut the same way) when the file, the section
// or the key is missing. An existing empty value reads as "".
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity,
                              const std::string& path);

// Sets key in section to value, creating the file, the section and the key as
// needed. Refused (false, file unchanged) when the names or the value could
// not be read back as written: a CR, LF or NUL anywhere, a tab at either end
// of the section or key, ']' in the section, '=' in the key, or a key
// beginning with '[' or ';'. A file that exists but
// cannot be read (or exceeds 16 MiB) is never replaced.
bool WriteProfileString(std::string_view section, std::string_view key,
                        std::string_view value, const std::string& path);

// Removes the first key line of that name in section; true (and no change)
// when there is no such key or file.
bool DeleteProfileKey(std::string_view section, std::string_view key,
                      const std::string& path);

// Removes the first section of that name: its header and every line up to its
// last key line (comment and blank lines after the last key stay, as they
// usually introduce what follows). True (and no change) when it does not exist.
bool DeleteProfileSection(std::string_view section, const std::string& path);

// The key names of the first section of that name, in file order; empty when
// the file or the section is missing. The names as they would be packed into a
// buffer of capacity characters (each ended by a NUL, the whole by a second
// NUL): names that do not fit are dropped, the last one cut short.
std::vector<std::string> ProfileKeys(std::string_view section, std::size_t capacity,
                                     const std::string& path);

// The names of all sections in file order, packed as ProfileKeys does.
std::vector<std::string> ProfileSectionNames(std::size_t capacity, const std::string& path);
