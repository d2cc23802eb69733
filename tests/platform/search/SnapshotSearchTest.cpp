// Finding patterns in stored bytes: a table of cases for the three kinds
// (text, hex, regex) at the edges of the bytes and across the edges of
// pieces, invalid patterns with their messages, letter case of the 8-bit
// letters; and random bytes searched piecewise against a search of the same
// bytes as one string.
#include "platform/search/SnapshotSearch.h"
#include "platform/display/ByteChunks.h"
#include "platform/display/ByteSnapshot.h"
#include "platform/search/CaseFold.h"
#include "platform/search/FindPattern.h"

#include "tests/support/RandomBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// The bytes cut into pieces of `pieceSize` (the last one shorter).
ByteSnapshot Pieces(const std::string& bytes, std::size_t pieceSize)
{
    ByteSnapshot snapshot;
    // A pieceSize of 0 would never advance, so it must be at least 1. With "xyz" and 2 the pieces
    // are "xy" and "z"; empty bytes give a snapshot without pieces.
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        snapshot.AddCopy(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                         std::min(pieceSize, bytes.size() - at));
    return snapshot;
}

// Records a failure and returns null when the pattern is refused. ASSERT_ macros work only in
// functions returning void, so each caller has to check the pointer itself before dereferencing
// it.
std::unique_ptr<Matcher> Compile(FindKind kind, const std::string& text, LetterCase letterCase = LetterCase::Exact)
{
    auto compiled = CompileFindPattern({kind, text, letterCase});
    if (auto* error = std::get_if<std::string>(&compiled)) {
        ADD_FAILURE() << "pattern refused: " << *error;
        return nullptr;
    }
    // The element of a local variant is not moved implicitly on return, and a unique_ptr cannot be
    // copied, hence the explicit move.
    return std::move(std::get<0>(compiled));
}

// Gathers the matches in the order the search reports them, so comparing with an expected list
// checks order as well as positions.
std::vector<ByteMatch> AllMatches(const ByteSnapshot& bytes, Matcher& matcher)
{
    std::vector<ByteMatch> matches;
    // The callback answers true after each match so that the search goes on to the end of the
    // range.
    ForEachMatch(bytes, matcher, 0, bytes.Size(), {}, [&](const ByteMatch& match) {
        matches.push_back(match);
        return true;
    });
    return matches;
}

struct FindCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    FindKind kind;
    std::string text;
    LetterCase letterCase;
    // A std::string, because cases may contain zero bytes. Such a literal needs its length given,
    // as in std::string("\xFF\x00\xFF", 3); without it the string would end after the first byte.
    std::string bytes;
    // Half-open offsets into `bytes`: "AB" in "ABxxAB" is {0, 2} and {4, 6}.
    std::vector<ByteMatch> expected;
};

// Stands in for surrounding bytes; a new case whose pattern matches dots would find extra matches
// in the padded searches below.
std::string Filler(std::size_t n)
{
    return std::string(n, '.');
}

const std::vector<FindCase>& FindCases()
{
    // Static, so references to a case stay valid after the call. After a match the search resumes
    // at its end: "aa" in "aaaaa" gives {0, 2} and {2, 4}, and the last "a" is left over. When
    // adding cases, note that a \x escape swallows every hex digit after it, so a letter from a to
    // f must not follow directly.
    static const std::vector<FindCase> cases = {
        {"TextAtStart", FindKind::Text, "AB", LetterCase::Exact, "ABxxAB", {{0, 2}, {4, 6}}},
        {"TextAtEnd", FindKind::Text, "yz", LetterCase::Exact, "xyz", {{1, 3}}},
        {"TextWholeBytes", FindKind::Text, "abc", LetterCase::Exact, "abc", {{0, 3}}},
        {"TextLongerThanBytes", FindKind::Text, "abcd", LetterCase::Exact, "abc", {}},
        {"TextNoneFound", FindKind::Text, "q", LetterCase::Exact, "abcabc", {}},
        {"TextNonOverlapping", FindKind::Text, "aa", LetterCase::Exact, "aaaaa", {{0, 2}, {2, 4}}},
        {"TextExactCase", FindKind::Text, "Ab", LetterCase::Exact, "ab AB Ab", {{6, 8}}},
        {"TextIgnoreCase", FindKind::Text, "Ab", LetterCase::Ignore, "ab AB aB", {{0, 2}, {3, 5}, {6, 8}}},
        // É/é, Ö/ö, Š/š and Ÿ/ÿ (code page 1252); × and ÷ are not letters.
        {"TextLatin1Letters",
         FindKind::Text,
         "\xC9\xF6",
         LetterCase::Ignore,
         "\xE9\xD6 \xC9\xF6 \xE9\xF6",
         {{0, 2}, {3, 5}, {6, 8}}},
        {"TextCodePageLetters", FindKind::Text, "\x8A\xFF", LetterCase::Ignore, "\x9A\x9F", {{0, 2}}},
        {"TextNoCaseForSigns", FindKind::Text, "\xD7", LetterCase::Ignore, "\xF7\xD7", {{1, 2}}},
        {"TextAcrossLineEnd", FindKind::Text, "B\r\nC", LetterCase::Exact, "AB\r\nCD", {{1, 5}}},
        {"HexWithBlanks", FindKind::Hex, "0D 0A 1B", LetterCase::Exact, "x\r\n\x1b\r\n", {{1, 4}}},
        {"HexWithoutBlanks", FindKind::Hex, "0d0a", LetterCase::Exact, "\r\n\r\n", {{0, 2}, {2, 4}}},
        {"HexEveryByteValue", FindKind::Hex, "00 FF", LetterCase::Exact, std::string("\xFF\x00\xFF", 3), {{1, 3}}},
        {"HexIsExact", FindKind::Hex, "41", LetterCase::Ignore, "aA", {{1, 2}}},
        {"RegexPlain", FindKind::Regex, "B+", LetterCase::Exact, "ABBBCB", {{1, 4}, {5, 6}}},
        {"RegexNoEmptyMatches", FindKind::Regex, "x*", LetterCase::Exact, "axxb", {{1, 3}}},
        {"RegexLineEnds", FindKind::Regex, "\\r\\n", LetterCase::Exact, "a\r\nb\nc\r\n", {{1, 3}, {6, 8}}},
        {"RegexAnyByte", FindKind::Regex, "\\xFF\\x00", LetterCase::Exact, std::string("a\xFF\x00", 3), {{1, 3}}},
        {"RegexStartOnlyAtFirstByte", FindKind::Regex, "^a", LetterCase::Exact, "aaa", {{0, 1}}},
        {"RegexEndOnlyAtLastByte", FindKind::Regex, "a$", LetterCase::Exact, "aaa", {{2, 3}}},
        {"RegexIgnoreCaseLatin1", FindKind::Regex, "\xC9+", LetterCase::Ignore, "x\xE9\xC9\xE9y", {{1, 4}}},
        {"RegexLookBehind", FindKind::Regex, "(?<=ab)c", LetterCase::Exact, "abc xc abc", {{2, 3}, {9, 10}}},
        {"RegexWordEdge", FindKind::Regex, "\\bcd", LetterCase::Exact, "abcd cd", {{5, 7}}},
        {"RegexNoneFound", FindKind::Regex, "[0-9]{3}", LetterCase::Exact, "a12b34", {}},
    };
    return cases;
}

// The parameter is the index of a case in FindCases(), then the piece size.
class FindTable : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

// Each case, with the bytes in one piece and cut into pieces of 1, 2 and 3
// bytes, and padded on both sides so that the same matches sit at the
// edges of the real 256 KiB blocks of a ByteChunks.
TEST_P(FindTable, FindsTheExpectedMatches)
{
    const FindCase& c = FindCases()[std::get<0>(GetParam())];
    const std::size_t pieceSize = std::get<1>(GetParam());
    SCOPED_TRACE(c.name);
    // One matcher serves every search of this test, so it must give the same results when it is
    // used again on other bytes.
    auto matcher = Compile(c.kind, c.text, c.letterCase);
    ASSERT_TRUE(matcher);
    EXPECT_EQ(AllMatches(Pieces(c.bytes, pieceSize), *matcher), c.expected) << "pieces of " << pieceSize;

    // Padding moves the case's bytes away from the first and last byte, where "^a" and "a$" expect
    // their match. Only a leading '^' or a trailing '$' is recognised, and the pattern text must
    // not be empty for front() and back().
    const bool anchored = c.text.front() == '^' || c.text.back() == '$';
    if (anchored)
        return;
    // Across a block edge of the stored bytes: the case's bytes end 1 byte
    // after the edge, the padding holds no match.
    for (std::size_t cut = 1; cut <= c.bytes.size(); ++cut) {
        ByteChunks chunks;
        // `cut` is the number of the case's bytes that lie after the block edge. For the six bytes
        // "ABxxAB" and cut 1, lead is kBlockBytes - 5: five bytes before the edge, one after it.
        // With cut 6 the bytes start exactly at the edge.
        const std::size_t lead = ByteChunks::kBlockBytes - (c.bytes.size() - cut);
        chunks.Append(Filler(lead));
        chunks.Append(c.bytes);
        chunks.Append(Filler(100));
        ByteSnapshot snapshot;
        chunks.AddTo(snapshot, 0, chunks.Size());
        std::vector<ByteMatch> expected;
        // Offsets count from the start of the snapshot, so the padding shifts them. With lead
        // 262139 the match {4, 6} becomes {262143, 262145}, which straddles the edge at 262144.
        for (const ByteMatch& m : c.expected)
            expected.push_back({m.begin + lead, m.end + lead});
        EXPECT_EQ(AllMatches(snapshot, *matcher), expected) << "block edge before byte " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTable,
                         ::testing::Combine(::testing::Range(std::size_t{0}, FindCases().size()),
                                            ::testing::Values(std::size_t{1} << 20, std::size_t{1}, std::size_t{2},
                                                              std::size_t{3})),
                         [](const auto& info) {
                             // Gives names such as TextAtStart_pieces1048576. The piece size has
                             // to be in the name, since each case runs once per size and names
                             // must not repeat.
                             return std::string(FindCases()[std::get<0>(info.param)].name) + "_pieces"
                                    + std::to_string(std::get<1>(info.param));
                         });

struct RefusedCase {
    FindKind kind;
    std::string text;
    std::string message;
};

TEST(FindPattern, RefusedPatternsSayWhy)
{
    // Character positions count from 1 and may point just past the text: in "0D 0" the lone digit
    // is character 4, and the error is at 5, where its second digit is missing. Likewise "a(b"
    // fails at character 4.
    const std::vector<RefusedCase> cases = {
        {FindKind::Text, "", "nothing to find"},
        {FindKind::Hex, "", "invalid hex: no bytes given"},
        {FindKind::Hex, "   ", "invalid hex: no bytes given"},
        {FindKind::Hex, "0D 0", "invalid hex: a byte needs two digits at character 5"},
        {FindKind::Hex, "0D 0 A", "invalid hex: a byte needs two digits at character 5"},
        {FindKind::Hex, "0G", "invalid hex: 'G' is not a hex digit at character 2"},
        {FindKind::Hex, "zz", "invalid hex: 'z' is not a hex digit at character 1"},
        {FindKind::Regex, "", "nothing to find"},
        {FindKind::Regex, "a(b", "invalid regular expression at character 4: missing closing parenthesis"},
        {FindKind::Regex, "[a",
         "invalid regular expression at character 3: missing terminating ] for character class"},
    };
    for (const RefusedCase& c : cases) {
        auto compiled = CompileFindPattern({c.kind, c.text, LetterCase::Exact});
        // Alternative 1 is the message. If a pattern is accepted the test has to stop here,
        // because std::get<1> would throw.
        ASSERT_EQ(compiled.index(), 1u) << c.text;
        EXPECT_EQ(std::get<1>(compiled), c.message) << c.text;
    }
}

TEST(CaseFold, PairsOnlyLetters)
{
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop. The two checks hold for bytes that are not letters too, as those are their own
    // partner.
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<std::uint8_t>(c);
        EXPECT_EQ(OtherCase(OtherCase(byte)), byte) << c;
        EXPECT_EQ(FoldCase(byte), FoldCase(OtherCase(byte))) << c;
    }
    EXPECT_EQ(FoldCase('Q'), 'q');
    EXPECT_EQ(FoldCase(0xC0), 0xE0);
    EXPECT_EQ(FoldCase(0xDE), 0xFE);
    // Adding 0x20, which pairs 0xC0 with 0xE0, would be wrong here: 0xD7 would give the sign 0xF7,
    // and 0xDF would give 0xFF, whose partner is 0x9F.
    EXPECT_EQ(OtherCase(0xD7), 0xD7);
    EXPECT_EQ(OtherCase(0xDF), 0xDF); // ß
    EXPECT_EQ(OtherCase('1'), '1');
}

// The matches a plain search of one string finds.
std::vector<ByteMatch> Reference(const std::string& bytes, const std::string& needle)
{
    std::vector<ByteMatch> matches;
    // Continues behind each match, which is the non-overlapping rule of the search under test. An
    // empty needle would be found at the same place forever.
    for (std::size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + needle.size()))
        matches.push_back({at, at + needle.size()});
    return matches;
}

TEST(SnapshotSearch, RandomBytesAcrossBlocksMatchOneStringSearch)
{
    // Three full blocks and a partly filled fourth.
    const auto random = RandomBytes(3 * ByteChunks::kBlockBytes + 777);
    const std::string bytes(random.begin(), random.end());
    ByteChunks chunks;
    chunks.Append(bytes);
    ByteSnapshot snapshot;
    chunks.AddTo(snapshot, 0, chunks.Size());
    // Needles cut from the bytes, some across a block edge.
    for (std::size_t at :
         {std::size_t{0}, ByteChunks::kBlockBytes - 2, 2 * ByteChunks::kBlockBytes - 1, bytes.size() - 3}) {
        // The starts put the needle at the very beginning, two bytes before and one after the
        // first edge, one before and two after the second, and at the very end. Being cut from the
        // bytes, it occurs at least once.
        const std::string needle = bytes.substr(at, 3);
        auto matcher = Compile(FindKind::Text, needle);
        ASSERT_TRUE(matcher);
        const auto expected = Reference(bytes, needle);
        EXPECT_EQ(AllMatches(snapshot, *matcher), expected) << at;
        EXPECT_EQ(CountMatches(snapshot, *matcher), expected.size());
    }
}

TEST(SnapshotSearch, ForwardAndBackwardFromAPlace)
{
    const std::string bytes = "ab..ab..ab";
    auto matcher = Compile(FindKind::Text, "ab");
    ASSERT_TRUE(matcher);
    // The pieces are "ab.", ".ab", "..a" and "b", so the last match is split between two of them.
    const ByteSnapshot snapshot = Pieces(bytes, 3);
    // Forward finds the first match beginning at or after `from`; backward finds the last one
    // beginning before it, even if that match ends after `from`.
    struct Step {
        std::size_t from;
        std::optional<ByteMatch> forward;
        std::optional<ByteMatch> backward;
    };
    // From 4, backward skips the match beginning there and gives {0, 2}, so repeating the search
    // from a match's begin moves on. From 5 it gives {4, 6}. The place behind the last byte, 10,
    // is a valid start.
    const std::vector<Step> steps = {
        {0, ByteMatch{0, 2}, std::nullopt},    {1, ByteMatch{4, 6}, ByteMatch{0, 2}},
        {4, ByteMatch{4, 6}, ByteMatch{0, 2}}, {5, ByteMatch{8, 10}, ByteMatch{4, 6}},
        {9, std::nullopt, ByteMatch{8, 10}},   {10, std::nullopt, ByteMatch{8, 10}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(FindForward(snapshot, *matcher, step.from), step.forward) << step.from;
        EXPECT_EQ(FindBackward(snapshot, *matcher, step.from), step.backward) << step.from;
    }
}

// A regex match that runs far past a block edge, and one longer than the
// first window the search copies, is found whole.
TEST(SnapshotSearch, LongRegexMatchesAcrossBlocks)
{
    ByteChunks chunks;
    chunks.Append(Filler(ByteChunks::kBlockBytes - 10));
    // The match is 300002 bytes long and starts 10 bytes before the first edge, so it covers the
    // whole second block and ends in the third.
    chunks.Append("<" + std::string(300000, 'x') + ">");
    chunks.Append(Filler(10));
    ByteSnapshot snapshot;
    chunks.AddTo(snapshot, 0, chunks.Size());
    auto matcher = Compile(FindKind::Regex, "<x*>");
    ASSERT_TRUE(matcher);
    const auto found = FindForward(snapshot, *matcher, 0);
    ASSERT_TRUE(found);
    // The parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    EXPECT_EQ(*found, (ByteMatch{ByteChunks::kBlockBytes - 10, ByteChunks::kBlockBytes - 10 + 300002}));
}

TEST(SnapshotSearch, StopEndsTheSearchWithNothingFound)
{
    // The needle lies far enough in that the search reports progress three times before reaching
    // it.
    const std::string bytes = Filler(200000) + "needle";
    const ByteSnapshot snapshot = Pieces(bytes, 1000);
    auto matcher = Compile(FindKind::Text, "needle");
    ASSERT_TRUE(matcher);
    std::atomic<bool> stop{false};
    std::size_t reports = 0;
    // The control holds a pointer to the flag, so `stop` has to outlive the search. The third
    // report raises it from inside the search itself.
    SearchControl control{&stop, [&](std::size_t) {
                              if (++reports == 3)
                                  stop = true;
                          }};
    // A stopped search returns the same as one that found nothing; only the flag tells the caller
    // which it was.
    EXPECT_EQ(FindForward(snapshot, *matcher, 0, control), std::nullopt);
    // No further report comes once the flag is set.
    EXPECT_EQ(reports, 3u);
    // The next search uses the same flag and would end early if it stayed set. It also runs with
    // an empty report function, which must be accepted.
    stop = false;
    reports = 0;
    EXPECT_EQ(FindForward(snapshot, *matcher, 0, SearchControl{&stop, {}}), (ByteMatch{200000, 200006}));
}

// Snapshots keep their bytes when the store is cleared.
TEST(ByteSnapshot, OutlivesTheClearedStore)
{
    ByteChunks chunks;
    chunks.Append(std::string_view("hello world"));
    ByteSnapshot snapshot;
    // The range is half-open: 6 to 11 of "hello world" is "world".
    chunks.AddTo(snapshot, 6, 11);
    chunks.Clear();
    // As long as the first text, so a snapshot still looking into the store's memory could show
    // X's instead of "world".
    chunks.Append(std::string_view("XXXXXXXXXXX"));
    // Sized beforehand, since Copy writes through a raw pointer and cannot grow the string.
    std::string seen(5, '\0');
    ASSERT_EQ(snapshot.Copy(0, 5, reinterpret_cast<std::uint8_t*>(seen.data())), 5u);
    EXPECT_EQ(seen, "world");
}

} // namespace
