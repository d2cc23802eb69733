/*
 * Breaks INI text into lines that keep their exact characters and line end, sorts each line into a
 * kind, and groups the lines under their headers, so that joining them again gives the same bytes.
 * Look-ups fold the wanted name and go through name indexes that are filled on first use and hold
 * positions in the line and section vectors. Edits change those vectors directly, so each one must
 * also keep the indexes right or drop them, and must repair line ends where two lines newly meet.
 */
#include "platform/ini/ProfileDocument.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The result is a view into the same characters, never a copy; MakeLine depends on this when it
// turns a trimmed part into an offset.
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

// Names match regardless of the case of ASCII letters only.
std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

// Takes off one pair only, and only when both ends are the same quote character. The size test
// keeps a lone quote from counting as both ends: '"' stays as it is, while '""' becomes empty.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The explicit length 3 is needed: without it the view would end at the NUL, and NUL would not
    // be searched for.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A tab at either end of a name is dropped in the file but kept by the
// lookup, which trims spaces only, so the two would never match again.
bool HasOuterTab(std::string_view name)
{
    return TrimSpaces(name) != TrimBlanks(name);
}

} // namespace

bool ProfileDocument::CanWrite(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
        return false;
    if (HasOuterTab(section) || HasOuterTab(key))
        return false;
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    const std::string_view bareKey = TrimBlanks(key);
    // An empty key is accepted, since a line such as "=5" parses as a key line with an empty name
    // and is found under it. A leading '[' or ';' would turn the written line into a header or a
    // comment.
    return bareKey.empty() || (bareKey.front() != '[' && bareKey.front() != ';');
}

// Works out the kind of a line and where its name and value lie. These are stored as offsets
// instead of views because moving a Line can move the characters of a short string. For the
// content '  Key = "v" ' the name begins at 2 with size 3, and the value begins at 8 with size 3,
// quotes included.
ProfileDocument::Line ProfileDocument::MakeLine(std::string content, LineEnd end)
{
    Line line;
    line.content = std::move(content);
    line.end = end;
    // The view must be taken from line.content after the move, as the offsets are distances from
    // its first character.
    const std::string_view all(line.content);
    const std::string_view trimmed = TrimBlanks(all);
    const auto offset = [&](std::string_view part) { return static_cast<std::uint32_t>(part.data() - all.data()); };
    const auto size = [](std::string_view part) { return static_cast<std::uint32_t>(part.size()); };
    if (trimmed.empty())
        return line;
    if (trimmed.front() == ';') {
        line.kind = LineKind::Comment;
        return line;
    }
    std::string_view name;
    if (trimmed.front() == '[') {
        line.kind = LineKind::Header;
        std::string_view inner = trimmed.substr(1);
        const std::size_t close = inner.find(']');
        // Without a ']' the rest of the line is the name, so "[Main" is the section Main. Text
        // after the ']' is no part of the name but stays in content.
        if (close != std::string_view::npos)
            inner = inner.substr(0, close);
        name = TrimBlanks(inner);
    } else {
        line.kind = LineKind::Key;
        // Only the first '=' separates, so "a=b=c" has the value "b=c". Without one, the npos
        // count makes the whole trimmed line the name.
        const std::size_t equals = trimmed.find('=');
        name = TrimBlanks(trimmed.substr(0, equals));
        if (equals != std::string_view::npos) {
            const std::string_view value = TrimBlanks(trimmed.substr(equals + 1));
            // hasValue tells "k=", which reads as an empty string, from "k", which Value reports
            // as missing; both have a valueSize of 0.
            line.hasValue = true;
            line.valueBegin = value.empty() ? 0 : offset(value);
            line.valueSize = size(value);
        }
    }
    line.nameBegin = name.empty() ? 0 : offset(name);
    line.nameSize = size(name);
    return line;
}

std::string_view ProfileDocument::EndText(LineEnd end)
{
    switch (end) {
    case LineEnd::None: return {};
    case LineEnd::CR: return "\r";
    case LineEnd::LF: return "\n";
    case LineEnd::CRLF: return "\r\n";
    }
    return {};
}

ProfileDocument::ProfileDocument(std::string_view text)
{
    // A mark left in the text would become part of the first line, and a header there would no
    // longer begin with '['.
    if (text.starts_with(kByteOrderMark)) {
        byteOrderMark_ = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    std::size_t pos = 0;
    // A final line end does not start another line, so only the last line can have LineEnd::None.
    // The edits keep that rule. "a\r\nb" gives "a" with CRLF, pos moves to 3, and "b" follows with
    // None.
    while (pos < text.size()) {
        std::size_t stop = pos;
        while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        LineEnd end = LineEnd::None;
        std::size_t next = stop;
        // The pair is tested before the single characters; otherwise CR LF would count as two line
        // ends with a blank line between them.
        if (next < text.size() && text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') {
            end = LineEnd::CRLF;
            next += 2;
        } else if (next < text.size()) {
            end = text[next] == '\r' ? LineEnd::CR : LineEnd::LF;
            next += 1;
        }
        Line line = MakeLine(std::string(text.substr(pos, stop - pos)), end);
        if (line.kind == LineKind::Header)
            sections_.push_back(Section{std::move(line), {}, {}, false});
        else if (sections_.empty())
            preamble_.push_back(std::move(line));
        else
            sections_.back().body.push_back(std::move(line));
        pos = next;
    }
}

std::string ProfileDocument::Text() const
{
    // The first pass only adds up sizes, so the string is allocated once; the second pass appends
    // in the same order as the file.
    std::size_t size = byteOrderMark_ ? kByteOrderMark.size() : 0;
    const auto measure = [&size](const Line& line) { size += line.content.size() + EndText(line.end).size(); };
    for (const Line& line : preamble_)
        measure(line);
    for (const Section& section : sections_) {
        measure(section.header);
        for (const Line& line : section.body)
            measure(line);
    }
    std::string text;
    text.reserve(size);
    if (byteOrderMark_)
        text.append(kByteOrderMark);
    const auto append = [&text](const Line& line) { text.append(line.content).append(EndText(line.end)); };
    for (const Line& line : preamble_)
        append(line);
    for (const Section& section : sections_) {
        append(section.header);
        for (const Line& line : section.body)
            append(line);
    }
    return text;
}

// The index holds positions, so it survives growth of sections_, but the returned pointer does
// not. emplace leaves an existing entry alone, which is what makes the first of several equal
// names win.
const ProfileDocument::Section* ProfileDocument::FindSection(std::string_view section) const
{
    if (!sectionsIndexed_) {
        sectionIndex_.clear();
        for (std::size_t i = 0; i < sections_.size(); ++i)
            sectionIndex_.emplace(Folded(sections_[i].header.Name()), i);
        sectionsIndexed_ = true;
    }
    const auto found = sectionIndex_.find(Folded(TrimSpaces(section)));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

ProfileDocument::Section* ProfileDocument::FindSection(std::string_view section)
{
    // Casting const away is sound here because this overload runs only on a document that is not
    // const.
    return const_cast<Section*>(static_cast<const ProfileDocument*>(this)->FindSection(section));
}

// Works as FindSection does, with one index for each section. Positions count every body line, not
// just keys: for "; note", "A=1", "a=2" the index holds "A" at 1, and the second key is never
// reached.
std::optional<std::size_t> ProfileDocument::FindKey(const Section& section, std::string_view key) const
{
    if (!section.keysIndexed) {
        section.keyIndex.clear();
        for (std::size_t i = 0; i < section.body.size(); ++i) {
            if (section.body[i].kind == LineKind::Key)
                section.keyIndex.emplace(Folded(section.body[i].Name()), i);
        }
        section.keysIndexed = true;
    }
    const auto found = section.keyIndex.find(Folded(TrimSpaces(key)));
    if (found == section.keyIndex.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> ProfileDocument::Value(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return std::nullopt;
    const std::optional<std::size_t> at = FindKey(*found, key);
    if (!at || !found->body[*at].hasValue)
        return std::nullopt;
    // The caller gets its own string, as ReadProfileString asks a temporary profile that is gone
    // before the value is used.
    return std::string(Unquote(found->body[*at].RawValue()));
}

std::vector<std::string> ProfileDocument::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    const Section* found = FindSection(section);
    if (found == nullptr)
        return keys;
    // Goes through the lines instead of the index, which has no order and holds repeated names
    // once; here repeats are listed each time.
    for (const Line& line : found->body) {
        if (line.kind == LineKind::Key)
            keys.emplace_back(line.Name());
    }
    return keys;
}

std::vector<std::string> ProfileDocument::Sections() const
{
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_)
        names.emplace_back(section.header.Name());
    return names;
}

ProfileDocument::LineEnd ProfileDocument::FirstLineEnd() const
{
    for (const Line& line : preamble_) {
        if (line.end != LineEnd::None)
            return line.end;
    }
    for (const Section& section : sections_) {
        if (section.header.end != LineEnd::None)
            return section.header.end;
        for (const Line& line : section.body) {
            if (line.end != LineEnd::None)
                return line.end;
        }
    }
    return LineEnd::LF;
}

// Returns the one line that may lack a line end, or null for a document without lines. The pointer
// holds only until the vectors change.
ProfileDocument::Line* ProfileDocument::LastLine()
{
    if (!sections_.empty()) {
        Section& last = sections_.back();
        return last.body.empty() ? &last.header : &last.body.back();
    }
    return preamble_.empty() ? nullptr : &preamble_.back();
}

// Take "a=1" ended by CR, "x=2" ended by CR LF, and an empty line ended by LF. Once x is removed,
// CR and LF stand side by side and would parse as one line end, so the first line becomes CRLF. On
// true the caller must erase or skip the second line.
bool ProfileDocument::MergeLineEnds(Line& before, const Line& after)
{
    if (before.end != LineEnd::CR || !after.content.empty() || after.end != LineEnd::LF)
        return false;
    before.end = LineEnd::CRLF;
    return true;
}

void ProfileDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    const LineEnd lineEnd = FirstLineEnd();
    const std::string_view bareKey = TrimSpaces(key);
    Section* found = FindSection(section);
    if (found != nullptr) {
        if (const std::optional<std::size_t> at = FindKey(*found, key)) {
            Line& line = found->body[*at];
            // The line is rebuilt from its name alone, so " Key = 1" set to 2 becomes "Key=2".
            // Position and folded name stay the same, and both indexes remain right.
            std::string content(line.Name());
            content.append("=").append(value);
            line = MakeLine(std::move(content), line.end);
            return;
        }
        // Steps back over trailing comments and blank lines. With the body "a=1", "", "; next" it
        // goes from 3 to 1, so the new key follows "a=1"; without any key it reaches 0, directly
        // below the header.
        std::size_t insertAt = found->body.size();
        while (insertAt > 0 && found->body[insertAt - 1].kind != LineKind::Key)
            --insertAt;
        Line& after = insertAt == 0 ? found->header : found->body[insertAt - 1];
        // Without a line end here, "a=1" and a new "b=2" would run together as "a=1b=2".
        if (after.end == LineEnd::None)
            after.end = lineEnd;
        std::string content(bareKey);
        content.append("=").append(value);
        const auto inserted = found->body.insert(found->body.begin() + static_cast<std::ptrdiff_t>(insertAt),
                                                 MakeLine(std::move(content), lineEnd));
        // Key lines all come before insertAt, so their indexes stay valid.
        if (found->keysIndexed)
            found->keyIndex.emplace(Folded(bareKey), insertAt);
        const auto next = inserted + 1;
        // Only the line after the new one can need joining, as the new line itself contains '='
        // and is never empty. The erased line lies past the last key, so no indexed position
        // moves.
        if (next != found->body.end() && MergeLineEnds(*inserted, *next))
            found->body.erase(next);
        return;
    }
    if (Line* last = LastLine(); last != nullptr && last->end == LineEnd::None)
        last->end = lineEnd;
    std::string header = "[";
    header.append(TrimSpaces(section)).append("]");
    std::string content(bareKey);
    content.append("=").append(value);
    Section fresh{MakeLine(std::move(header), lineEnd), {}, {}, false};
    fresh.body.push_back(MakeLine(std::move(content), lineEnd));
    sections_.push_back(std::move(fresh));
    // The section was appended, so earlier positions still hold and one added entry keeps the
    // index complete.
    if (sectionsIndexed_)
        sectionIndex_.emplace(Folded(sections_.back().header.Name()), sections_.size() - 1);
}

bool ProfileDocument::RemoveKey(std::string_view section, std::string_view key)
{
    Section* found = FindSection(section);
    if (found == nullptr)
        return false;
    const std::optional<std::size_t> at = FindKey(*found, key);
    if (!at)
        return false;
    std::vector<Line>& body = found->body;
    body.erase(body.begin() + static_cast<std::ptrdiff_t>(*at));
    // After the erase, position *at holds the line that followed the key, so this pair of lines
    // has just become adjacent.
    Line& before = *at == 0 ? found->header : body[*at - 1];
    if (*at < body.size() && MergeLineEnds(before, body[*at]))
        body.erase(body.begin() + static_cast<std::ptrdiff_t>(*at));
    // Later keys have moved up, and a second key of the same name may now be the first, so the
    // index has to be built again.
    found->keysIndexed = false;
    return true;
}

bool ProfileDocument::RemoveSection(std::string_view section)
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return false;
    const std::size_t index = static_cast<std::size_t>(found - sections_.data());
    std::vector<Line>& body = sections_[index].body;
    // Finds the end of the part to remove: for "a=1", "; next" lastKey is 1, and the comment
    // survives. A section without keys loses only its header.
    std::size_t lastKey = body.size();
    while (lastKey > 0 && body[lastKey - 1].kind != LineKind::Key)
        --lastKey;
    // The lines after the last key stay, and now follow what came before.
    std::vector<Line>& before = index == 0 ? preamble_ : sections_[index - 1].body;
    Line* previous = !before.empty() ? &before.back() : index > 0 ? &sections_[index - 1].header : nullptr;
    std::size_t first = lastKey;
    // This must come before the loop below, as push_back may reallocate before and leave previous
    // dangling.
    if (previous != nullptr && first < body.size() && MergeLineEnds(*previous, body[first]))
        ++first;
    // Only comments and blank lines move here, added behind the earlier section's own lines, so
    // that section's key index stays valid.
    for (std::size_t i = first; i < body.size(); ++i)
        before.push_back(std::move(body[i]));
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(index));
    // Later sections have moved down by one position, and a later section of the same name can now
    // be found.
    sectionsIndexed_ = false;
    return true;
}

// Compares flat lists of lines. The grouping needs no check of its own, as a line's kind follows
// from its content. The indexes are left out, so a document that has answered look-ups still
// equals a freshly parsed one. The lists point at the strings instead of copying them.
bool ProfileDocument::operator==(const ProfileDocument& other) const
{
    if (byteOrderMark_ != other.byteOrderMark_)
        return false;
    std::vector<std::pair<const std::string*, LineEnd>> mine, theirs;
    const auto flatten = [](const ProfileDocument& document, auto& lines) {
        for (const Line& line : document.preamble_)
            lines.emplace_back(&line.content, line.end);
        for (const Section& section : document.sections_) {
            lines.emplace_back(&section.header.content, section.header.end);
            for (const Line& line : section.body)
                lines.emplace_back(&line.content, line.end);
        }
    };
    flatten(*this, mine);
    flatten(other, theirs);
    if (mine.size() != theirs.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (*mine[i].first != *theirs[i].first || mine[i].second != theirs[i].second)
            return false;
    }
    return true;
}
