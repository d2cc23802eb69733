#include "platform/ini/ProfileText.h"

namespace {

enum class LineKind { Blank, Comment, Header, Key };

struct Line {
    LineKind kind = LineKind::Blank;
    std::size_t begin = 0;      // first byte of the line
    std::size_t contentEnd = 0; // first byte of the line end (or end of text)
    std::size_t end = 0;        // first byte after the line end
    std::string_view name;      // section or key name, blanks removed
    std::string_view value;     // value with blanks removed; quotes kept
    bool hasValue = false;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Arguments lose spaces only, as the file functions have always done.
std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

char FoldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

Line ClassifyLine(std::string_view text, std::size_t begin, std::size_t contentEnd, std::size_t end)
{
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.end = end;
    const std::string_view content = TrimBlanks(text.substr(begin, contentEnd - begin));
    if (content.empty())
        return line;
    if (content.front() == ';') {
        line.kind = LineKind::Comment;
        return line;
    }
    if (content.front() == '[') {
        line.kind = LineKind::Header;
        std::string_view inner = content.substr(1);
        const std::size_t close = inner.find(']');
        if (close != std::string_view::npos)
            inner = inner.substr(0, close);
        line.name = TrimBlanks(inner);
        return line;
    }
    line.kind = LineKind::Key;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        line.name = content;
        return line;
    }
    line.name = TrimBlanks(content.substr(0, equals));
    line.value = TrimBlanks(content.substr(equals + 1));
    line.hasValue = true;
    return line;
}

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t pos = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    while (pos < text.size()) {
        std::size_t stop = pos;
        while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        std::size_t next = stop;
        if (next < text.size()) {
            if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n')
                next += 2;
            else
                next += 1;
        }
        lines.push_back(ClassifyLine(text, pos, stop, next));
        pos = next;
    }
    return lines;
}

// Index range [first, last) of the lines of the first section called
// section, the header included; first == last when there is none.
struct SectionRange {
    std::size_t header = 0;
    std::size_t end = 0;
    bool found = false;
};

SectionRange FindSection(const std::vector<Line>& lines, std::string_view section)
{
    const std::string_view wanted = TrimSpaces(section);
    SectionRange range;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Header || !SameName(lines[i].name, wanted))
            continue;
        range.header = i;
        range.found = true;
        range.end = i + 1;
        while (range.end < lines.size() && lines[range.end].kind != LineKind::Header)
            ++range.end;
        return range;
    }
    return range;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, const SectionRange& range,
                                   std::string_view key)
{
    if (!range.found)
        return std::nullopt;
    const std::string_view wanted = TrimSpaces(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (lines[i].kind == LineKind::Key && SameName(lines[i].name, wanted))
            return i;
    }
    return std::nullopt;
}

// The index of the section's last key line, or its header when it has none.
std::size_t LastKeyLine(const std::vector<Line>& lines, const SectionRange& range)
{
    std::size_t last = range.header;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (lines[i].kind == LineKind::Key)
            last = i;
    }
    return last;
}

// The line end the text already uses (its first one), LF for a text without.
std::string_view LineEndOf(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos || text[at] == '\n')
        return "\n";
    if (at + 1 < text.size() && text[at + 1] == '\n')
        return "\r\n";
    return "\r";
}

bool EndsWithLineEnd(std::string_view text)
{
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string Splice(std::string_view text, std::size_t from, std::size_t to, std::string_view insert)
{
    std::string result;
    result.reserve(text.size() - (to - from) + insert.size());
    result.append(text.substr(0, from));
    result.append(insert);
    result.append(text.substr(to));
    return result;
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A tab at either end of a name is dropped in the file but kept by the
// lookup, which trims spaces only, so the two would never match again.
bool HasOuterTab(std::string_view name)
{
    return TrimSpaces(name) != TrimBlanks(name);
}

} // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key)
{
    const std::vector<Line> lines = SplitLines(text);
    const std::optional<std::size_t> at = FindKey(lines, FindSection(lines, section), key);
    if (!at || !lines[*at].hasValue)
        return std::nullopt;
    return std::string(Unquote(lines[*at].value));
}

std::vector<std::string> ListProfileKeys(std::string_view text, std::string_view section)
{
    const std::vector<Line> lines = SplitLines(text);
    const SectionRange range = FindSection(lines, section);
    std::vector<std::string> keys;
    if (!range.found)
        return keys;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (lines[i].kind == LineKind::Key)
            keys.emplace_back(lines[i].name);
    }
    return keys;
}

std::vector<std::string> ListProfileSections(std::string_view text)
{
    std::vector<std::string> names;
    for (const Line& line : SplitLines(text)) {
        if (line.kind == LineKind::Header)
            names.emplace_back(line.name);
    }
    return names;
}

bool CanWriteProfileValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
        return false;
    if (HasOuterTab(section) || HasOuterTab(key))
        return false;
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    const std::string_view bareKey = TrimBlanks(key);
    return bareKey.empty() || (bareKey.front() != '[' && bareKey.front() != ';');
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value)
{
    const std::vector<Line> lines = SplitLines(text);
    const SectionRange range = FindSection(lines, section);
    const std::string_view lineEnd = LineEndOf(text);
    std::string keyLine;
    if (const std::optional<std::size_t> at = FindKey(lines, range, key)) {
        const Line& line = lines[*at];
        keyLine.append(line.name).append("=").append(value);
        return Splice(text, line.begin, line.contentEnd, keyLine);
    }
    if (range.found) {
        const Line& after = lines[LastKeyLine(lines, range)];
        if (after.end == after.contentEnd) // last line of the text, without a line end
            keyLine.append(lineEnd);
        keyLine.append(TrimSpaces(key)).append("=").append(value).append(lineEnd);
        return Splice(text, after.end, after.end, keyLine);
    }
    keyLine.append(TrimSpaces(key)).append("=").append(value).append(lineEnd);
    std::string result(text);
    if (!text.empty() && !EndsWithLineEnd(text) && text != kByteOrderMark)
        result.append(lineEnd);
    result.append("[").append(TrimSpaces(section)).append("]").append(lineEnd);
    result.append(keyLine);
    return result;
}

std::string RemoveProfileKey(std::string_view text, std::string_view section, std::string_view key)
{
    const std::vector<Line> lines = SplitLines(text);
    const std::optional<std::size_t> at = FindKey(lines, FindSection(lines, section), key);
    if (!at)
        return std::string(text);
    return Splice(text, lines[*at].begin, lines[*at].end, {});
}

std::string RemoveProfileSection(std::string_view text, std::string_view section)
{
    const std::vector<Line> lines = SplitLines(text);
    const SectionRange range = FindSection(lines, section);
    if (!range.found)
        return std::string(text);
    return Splice(text, lines[range.header].begin, lines[LastKeyLine(lines, range)].end, {});
}

std::vector<std::string> FitNameList(std::vector<std::string> names, std::size_t capacity)
{
    std::size_t total = 1;
    for (const std::string& name : names)
        total += name.size() + 1;
    if (total <= capacity)
        return names;
    std::size_t room = capacity >= 2 ? capacity - 2 : 0;
    std::vector<std::string> fitted;
    for (std::string& name : names) {
        if (room == 0)
            break;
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
