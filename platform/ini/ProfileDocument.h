#pragma once
// ProfileDocument: the text of an INI file parsed once into lines, grouped by
// section, that can be read and edited many times and turned back into text.
// It is the parsing core of the private-profile functions: the text
// functions of ProfileText.h are each one document built, asked or edited,
// and written back. The rules (matching, blanks, quotes, comments, where new
// lines go, line ends) are those described in PrivateProfile.h.
//
// Lines end in CR LF, CR or LF; a leading UTF-8 byte-order mark is skipped
// when reading and kept when writing. A non-blank line inside a section that
// is neither a comment nor a header is a key line; without '=' its key has no
// value: it is listed, reads as the default, and is replaced or removed like
// any other key. Any byte sequence is accepted; nothing here can fail.
//
// Every edit leaves the document exactly as parsing its own Text() would
// build it, so a series of edits on one document gives the same bytes as the
// same edits each made on the text and parsed again. Look-ups go through
// indexes of section and key names built on first use, so a file with
// thousands of sessions is read and edited without rescanning it.
//
// Threads: a document is a value; one thread at a time (look-ups build the
// indexes).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ProfileDocument {
public:
    explicit ProfileDocument(std::string_view text = {});

    // The file's bytes.
    std::string Text() const;

    // The value of key in the first section called section, with blanks
    // around it and one pair of enclosing quotes removed; nullopt when the
    // section or the key is missing or the key line has no '='.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // The key names of the first section called section, in file order.
    std::vector<std::string> Keys(std::string_view section) const;
    // The names of all section headers, in file order.
    std::vector<std::string> Sections() const;

    // True when section, key and value can be written so that a following
    // read finds the value under those names again: no CR, LF or NUL
    // anywhere, no tab at either end of the section or key, no ']' in the
    // section, no '=' in the key, and a key that does not begin with '[' or
    // ';' once blanks are taken off.
    static bool CanWrite(std::string_view section, std::string_view key, std::string_view value);

    // Sets key to value (the caller checked CanWrite): an
    // existing key line is rewritten in its place keeping the spelling of
    // its name; a new key goes right after the last key line of its section,
    // a new section at the end of the file. New lines end like the first
    // line of the file that has an end (LF for a file without).
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first key line of that name in the first section of that
    // name; false when there is none.
    bool RemoveKey(std::string_view section, std::string_view key);
    // Removes the first section of that name: its header and every line up
    // to its last key line (comment and blank lines after the last key stay,
    // as they usually introduce what follows). False when there is none.
    bool RemoveSection(std::string_view section);

    // Same lines, line ends and byte-order mark.
    bool operator==(const ProfileDocument& other) const;

private:
    enum class LineKind : std::uint8_t { Blank, Comment, Header, Key };
    enum class LineEnd : std::uint8_t { None, CR, LF, CRLF };

    struct Line {
        std::string content; // without the line end
        LineEnd end = LineEnd::None;
        LineKind kind = LineKind::Blank;
        bool hasValue = false;
        std::uint32_t nameBegin = 0, nameSize = 0;   // section or key name, blanks removed
        std::uint32_t valueBegin = 0, valueSize = 0; // value, blanks removed, quotes kept
        std::string_view Name() const { return std::string_view(content).substr(nameBegin, nameSize); }
        std::string_view RawValue() const { return std::string_view(content).substr(valueBegin, valueSize); }
    };

    struct Section {
        Line header;
        std::vector<Line> body; // every line up to the next header
        // Folded key name -> index in body of its first key line; built on
        // first use and dropped when a key line goes.
        mutable std::unordered_map<std::string, std::size_t> keyIndex;
        mutable bool keysIndexed = false;
    };

    static Line MakeLine(std::string content, LineEnd end);
    static std::string_view EndText(LineEnd end);

    const Section* FindSection(std::string_view section) const;
    Section* FindSection(std::string_view section);
    std::optional<std::size_t> FindKey(const Section& section, std::string_view key) const;
    LineEnd FirstLineEnd() const;
    Line* LastLine();
    // Joins a line ended by CR with an empty line ended by LF after it,
    // which parsing the text would read as one CR LF.
    static bool MergeLineEnds(Line& before, const Line& after);

    bool byteOrderMark_ = false;
    std::vector<Line> preamble_; // lines before the first header: no section reaches them
    std::vector<Section> sections_;
    // Folded section name -> index of its first section; built on first use
    // and dropped when a section goes.
    mutable std::unordered_map<std::string, std::size_t> sectionIndex_;
    mutable bool sectionsIndexed_ = false;
};
