/*
 * Compiles a byte pattern with PCRE2 and runs it on one piece at a time. Compile gathers the
 * library's objects in Handles, whose destructor frees them on an early return, and passes them to
 * the matcher once compilation has succeeded. Find turns atStart and atEnd into match options,
 * then translates the return code and the offset vector into a PieceResult. The match data is
 * overwritten by the next call, so Find copies the offsets out.
 */
#include "platform/search/RegexMatcher.h"

#include "platform/search/CaseFold.h"

// Must come before the include: it makes the unsuffixed pcre2 names stand for the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// PCRE2's character tables begin with the lower-case table and the
// flip-case table, 256 bytes each; caseless matching reads those two.
constexpr std::size_t kLowerCaseTable = 0;
constexpr std::size_t kFlipCaseTable = 256;

std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

} // namespace

struct RegexMatcher::Handles {
    const std::uint8_t* tables = nullptr;
    pcre2_compile_context* compileContext = nullptr;
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
    bool jit = false;

    ~Handles()
    {
        // The tables go last because the compiled code refers to them while it exists. Members
        // still null, as tables and compileContext are for an exact-case pattern, are accepted
        // here.
        pcre2_match_data_free(matchData);
        pcre2_code_free(code);
        pcre2_compile_context_free(compileContext);
        pcre2_maketables_free(nullptr, tables);
    }
};

std::variant<std::unique_ptr<RegexMatcher>, RegexError> RegexMatcher::Compile(std::string_view pattern,
                                                                              LetterCase letterCase)
{
    auto handles = std::make_unique<Handles>();
    std::uint32_t options = 0;
    if (letterCase == LetterCase::Ignore) {
        options |= PCRE2_CASELESS;
        // The "C" locale's tables with the 8-bit letters' cases added.
        auto* tables = const_cast<std::uint8_t*>(pcre2_maketables(nullptr));
        if (!tables)
            return RegexError{"no memory for the character tables", 0};
        handles->tables = tables;
        // Codes below 0x80 already have their cases in the "C" tables.
        for (int c = 0x80; c < 256; ++c) {
            const auto byte = static_cast<std::uint8_t>(c);
            tables[kLowerCaseTable + byte] = FoldCase(byte);
            tables[kFlipCaseTable + byte] = OtherCase(byte);
        }
        handles->compileContext = pcre2_compile_context_create(nullptr);
        pcre2_set_character_tables(handles->compileContext, tables);
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    // A null context, as for an exact-case pattern, means PCRE2's defaults and built-in tables.
    handles->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                  &offset, handles->compileContext);
    if (!handles->code)
        return RegexError{ErrorText(error), offset};
    // Find needs both modes: complete when atEnd is set, hard partial otherwise. Failure here is
    // no error, as Find then uses the interpreter.
    handles->jit = pcre2_jit_compile(handles->code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD) == 0;
    handles->matchData = pcre2_match_data_create_from_pattern(handles->code, nullptr);
    if (!handles->matchData)
        return RegexError{"no memory for the match data", 0};
    // (?<=abc)x gives 3, so LookBehind reports 4.
    std::uint32_t lookBehind = 0;
    pcre2_pattern_info(handles->code, PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
    // One more for \b and \B, which look at the byte before the start.
    return std::unique_ptr<RegexMatcher>(new RegexMatcher(std::move(handles), lookBehind + 1));
}

RegexMatcher::RegexMatcher(std::unique_ptr<Handles> handles, std::size_t lookBehind)
    : handles_(std::move(handles))
    , lookBehind_(lookBehind)
{
}

RegexMatcher::~RegexMatcher() = default;

PieceResult RegexMatcher::Find(const std::uint8_t* subject, std::size_t size, std::size_t from, bool atStart,
                               bool atEnd)
{
    // ForEachMatch goes on from the end of a match, so an empty one would hold it on the same
    // spot.
    std::uint32_t options = PCRE2_NOTEMPTY;
    if (!atStart)
        options |= PCRE2_NOTBOL;
    // With more bytes to come, ab+ on "xabb" gives a partial match at 1, not the match from 1 to
    // 4, since another b may follow.
    if (!atEnd)
        options |= PCRE2_PARTIAL_HARD;
    // pcre2_jit_match skips the argument checks, so from must not exceed size.
    const auto match = handles_->jit ? pcre2_jit_match : pcre2_match;
    const int rc = match(handles_->code, subject, size, from, options, handles_->matchData, nullptr);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(handles_->matchData);
    if (rc >= 0)
        return {PieceResult::Kind::Found, {ovector[0], ovector[1]}};
    if (rc == PCRE2_ERROR_PARTIAL)
        return {PieceResult::Kind::NeedMore, {ovector[0], 0}};
    // PCRE2_ERROR_NOMATCH, or a limit reached (match or depth limit, JIT
    // stack): nothing is found that starts in this piece.
    return {};
}
