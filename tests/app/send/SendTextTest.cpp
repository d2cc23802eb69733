// The text a channel sends for a paste and a quick-send string: character
// sets, line ends as Enter sends them, the escapes; what Enter sends as an
// option; the status panel's sentences about a file.
#include "app/send/EnterSends.h"
#include "app/send/PasteText.h"
#include "app/send/SendEscapes.h"
#include "app/send/SendProgress.h"
#include "app/send/TextEncoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Copies by range, so zero bytes stay in the string.
std::string Str(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// One text with either its expected bytes or the place where it is refused. Positions count from
// 1, which leaves 0 free to mean that the text was encoded.
struct EncodeCase {
    const char* name;
    QString text;
    CharacterSet set;
    std::string bytes;   // when encoded
    qsizetype refusedAt; // 0: encoded
};

// googletest prints parameters with this operator; without it a failure would show the struct as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const EncodeCase& c)
{
    return out << c.name;
}

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, EncodesOrRefusesTheWholeText)
{
    const EncodeCase& c = GetParam();
    const TEncodedText got = EncodeText(c.text, c.set);
    EXPECT_EQ(got.RefusedAt, c.refusedAt);
    // Encoding is all or nothing: either there are bytes and no refusal, or a refusal that names
    // the position and no bytes at all, not even those before the bad character.
    if (c.refusedAt == 0) {
        EXPECT_TRUE(got.Refusal.isEmpty()) << got.Refusal.toStdString();
        EXPECT_EQ(Str(got.Bytes), c.bytes);
        return;
    }
    EXPECT_TRUE(got.Bytes.empty());
    EXPECT_TRUE(got.Refusal.contains(QStringLiteral("position %1").arg(c.refusedAt))) << got.Refusal.toStdString();
}

// The same character differs by set: U+00E4 is the one byte E4 in Latin-1 but C3 A4 in UTF-8. In
// EuroLatin1 the euro signs stand at positions 3 and 5, and the first is the one reported. Its
// literal is split because a c right after \xac would be read as a further hex digit. A lone
// surrogate has no UTF-8 form, so even that set refuses it, at position 1.
INSTANTIATE_TEST_SUITE_P(
    Sets, EncodeTest,
    ::testing::Values(
        EncodeCase{"AsciiLatin1", QStringLiteral("AT+X"), CharacterSet::Latin1, "AT+X", 0},
        EncodeCase{"UmlautLatin1", QString::fromUtf8("\xc3\xa4\xc3\xbf"), CharacterSet::Latin1, "\xe4\xff", 0},
        EncodeCase{"UmlautUtf8", QString::fromUtf8("\xc3\xa4"), CharacterSet::Utf8, "\xc3\xa4", 0},
        EncodeCase{"EuroUtf8", QString::fromUtf8("\xe2\x82\xac"), CharacterSet::Utf8, "\xe2\x82\xac", 0},
        EncodeCase{"EmojiUtf8", QString::fromUtf8("\xf0\x9f\x98\x80"), CharacterSet::Utf8, "\xf0\x9f\x98\x80", 0},
        EncodeCase{"EuroLatin1",
                   QString::fromUtf8("ab\xe2\x82\xac"
                                     "c\xe2\x82\xac"),
                   CharacterSet::Latin1, "", 3},
        EncodeCase{"EmojiLatin1", QString::fromUtf8("x\xf0\x9f\x98\x80"), CharacterSet::Latin1, "", 2},
        EncodeCase{"LoneSurrogateUtf8", QString(QChar(0xD800)) + QLatin1Char('a'), CharacterSet::Utf8, "", 1},
        EncodeCase{"Empty", QString(), CharacterSet::Latin1, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixes the whole sentence, where the table above checks only the position: the euro sign is the
// second character, so it is refused at 2.
TEST(EncodeTextTest, TheRefusalNamesTheCharacterAndTheSet)
{
    const TEncodedText got = EncodeText(QString::fromUtf8("1\xe2\x82\xac"), CharacterSet::Latin1);
    EXPECT_EQ(got.Refusal,
              QString::fromUtf8("The character '\xe2\x82\xac' (U+20AC) at position 2 cannot be sent in "
                                "Latin-1; nothing was sent."));
}

// The text is given in UTF-8, with the line ends as they were copied; bytes is what goes out for
// the chosen Enter option.
struct PasteCase {
    const char* name;
    const char* text;
    TEnterSends enter;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const PasteCase& c)
{
    return out << c.name;
}

class PasteTextTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteTextTest, LineEndsAreSentAsEnterSendsThem)
{
    const PasteCase& c = GetParam();
    const TEncodedText got = PasteBytes(QString::fromUtf8(c.text), CharacterSet::Latin1, EnterBytes(c.enter));
    EXPECT_TRUE(got.Refusal.isEmpty());
    EXPECT_EQ(Str(got.Bytes), c.bytes);
}

// A CR LF pair is one line end, and so is a CR or an LF on its own. In MixedToLf the three kinds
// each become one LF. LF CR is not a pair, so it gives two line ends. In CrCrLf the first CR
// stands alone and the second pairs with the LF, which gives two as well. TrailingCr covers a CR
// with no character after it to look at.
INSTANTIATE_TEST_SUITE_P(LineEnds, PasteTextTest,
                         ::testing::Values(PasteCase{"LfToCrLf", "a\nb", TEnterSends::CrLf, "a\r\nb"},
                                           PasteCase{"CrLfToCrLf", "a\r\nb", TEnterSends::CrLf, "a\r\nb"},
                                           PasteCase{"CrToCrLf", "a\rb", TEnterSends::CrLf, "a\r\nb"},
                                           PasteCase{"CrLfToCr", "a\r\nb\r\n", TEnterSends::Cr, "a\rb\r"},
                                           PasteCase{"LfToCr", "a\nb", TEnterSends::Cr, "a\rb"},
                                           PasteCase{"CrToLf", "a\rb", TEnterSends::Lf, "a\nb"},
                                           PasteCase{"MixedToLf", "1\r\n2\n3\r4", TEnterSends::Lf, "1\n2\n3\n4"},
                                           PasteCase{"LfCrIsTwoLineEnds", "a\n\rb", TEnterSends::Cr, "a\r\rb"},
                                           PasteCase{"CrCrLf", "a\r\r\nb", TEnterSends::Lf, "a\n\nb"},
                                           PasteCase{"TrailingCr", "a\r", TEnterSends::CrLf, "a\r\n"},
                                           PasteCase{"NoLineEnd", "plain text", TEnterSends::CrLf, "plain text"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PasteTextTest, ARefusedTextSendsNothing)
{
    const TEncodedText got =
        PasteBytes(QString::fromUtf8("ok\n\xe2\x82\xac"), CharacterSet::Latin1, EnterBytes(TEnterSends::CrLf));
    EXPECT_TRUE(got.Bytes.empty());
    // o, k and the line end take positions 1 to 3, so the euro sign is at 4: the line end counts
    // once, though Enter would send two bytes for it.
    EXPECT_EQ(got.RefusedAt, 4);
}

// A quick-send string as the user types it, with the bytes it stands for or a part of the sentence
// that refuses it.
struct EscapeCase {
    const char* name;
    const char* text;
    std::string bytes;   // when accepted
    const char* refusal; // a part of the refusal; null: accepted
};

std::ostream& operator<<(std::ostream& out, const EscapeCase& c)
{
    return out << c.name;
}

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ParsesOrRefuses)
{
    const EscapeCase& c = GetParam();
    const TEncodedText got = ParseSendEscapes(QString::fromUtf8(c.text), CharacterSet::Latin1);
    // A null refusal marks an accepted case; an empty bytes cannot, since the empty string is
    // accepted and gives no bytes.
    if (!c.refusal) {
        EXPECT_TRUE(got.Refusal.isEmpty()) << got.Refusal.toStdString();
        EXPECT_EQ(Str(got.Bytes), c.bytes);
        return;
    }
    EXPECT_TRUE(got.Bytes.empty());
    EXPECT_TRUE(got.Refusal.contains(QString::fromUtf8(c.refusal))) << got.Refusal.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, EscapeTest,
    ::testing::Values(EscapeCase{"Plain", "AT", "AT", nullptr}, EscapeCase{"Cr", "AT\\r", "AT\r", nullptr},
                      EscapeCase{"Lf", "\\n", "\n", nullptr}, EscapeCase{"Tab", "a\\tb", "a\tb", nullptr},
                      EscapeCase{"Backslash", "a\\\\b", "a\\b", nullptr},
                      EscapeCase{"BackslashThenN", "\\\\n", "\\n", nullptr},
                      EscapeCase{"HexLower", "\\x1b[0m", "\x1b[0m", nullptr},
                      EscapeCase{"HexUpper", "\\xFF\\x00", std::string("\xff\0", 2), nullptr},
                      EscapeCase{"HexMixed", "\\xaB", "\xab", nullptr},
                      EscapeCase{"Latin1Character", "\xc3\xa9\\r", "\xe9\r", nullptr},
                      EscapeCase{"Empty", "", "", nullptr},
                      EscapeCase{"UnknownEscape", "ab\\q", "", "\\q at position 3 is not an escape"},
                      EscapeCase{"UpperCaseR", "\\R", "", "\\R at position 1"},
                      EscapeCase{"TrailingBackslash", "ab\\", "", "at the end (position 3)"},
                      EscapeCase{"HexOneDigit", "\\x1", "", "\\x at position 1 needs two"},
                      EscapeCase{"HexNotDigits", "a\\xg0", "", "\\x at position 2 needs two"},
                      EscapeCase{"HexNone", "\\x", "", "\\x at position 1"},
                      EscapeCase{"BeyondLatin1", "\\r\xe2\x82\xac", "", "position 3 cannot be sent in Latin-1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnterSendsTest, TheOptionReadsBackWhatWasWrittenAndFallsBackToCrLf)
{
    // Walks the option table itself, so a row added there is checked for its way to the INI value
    // and back.
    for (const TEnterSendsRow& row : kEnterSendsRows)
        EXPECT_EQ(EnterSendsFromIni(EnterSendsIniValue(row.Value)), row.Value) << row.IniValue;
    // A value in lower case with blanks around it is still recognised.
    EXPECT_EQ(EnterSendsFromIni(QStringLiteral(" cr ")), TEnterSends::Cr);
    EXPECT_EQ(EnterSendsFromIni(QStringLiteral("CRLFX")), TEnterSends::CrLf);
    EXPECT_EQ(EnterSendsFromIni(QString()), TEnterSends::CrLf);
    EXPECT_EQ(EnterSendsKey(1), QStringLiteral("Enter1"));
    EXPECT_EQ(EnterSendsKey(2), QStringLiteral("Enter2"));
    // Copies the bytes into a string, so that they can be compared with a literal.
    const auto bytes = [](TEnterSends value) {
        const auto span = EnterBytes(value);
        return std::string(span.begin(), span.end());
    };
    EXPECT_EQ(bytes(TEnterSends::CrLf), "\r\n");
    EXPECT_EQ(bytes(TEnterSends::Cr), "\r");
    EXPECT_EQ(bytes(TEnterSends::Lf), "\n");
}

TEST(SendProgressTest, Sentences)
{
    EXPECT_EQ(CountText(0), QStringLiteral("0"));
    EXPECT_EQ(CountText(999), QStringLiteral("999"));
    EXPECT_EQ(CountText(1000), QStringLiteral("1,000"));
    // The digits are grouped in threes from the right.
    EXPECT_EQ(CountText(1048576), QStringLiteral("1,048,576"));
    EXPECT_EQ(RateText(850), QStringLiteral("850 B/s"));
    // The units are steps of 1000, not 1024, and the odd 500 bytes do not lift the figure to 121.
    EXPECT_EQ(RateText(120500), QStringLiteral("120 kB/s"));
    EXPECT_EQ(RateText(1400000), QStringLiteral("1.4 MB/s"));
    // Half of 200,000 bytes in 2 s: 50 kB/s, 2 s left.
    EXPECT_EQ(ProgressText(QStringLiteral("a.bin"), 100000, 200000, 2000),
              QStringLiteral("a.bin: 50%, 100,000 of 200,000 bytes, 50 kB/s, 0:02 left"));
    // With no time passed and nothing sent there is no rate to divide by, so the time left is
    // shown as unknown.
    EXPECT_EQ(ProgressText(QStringLiteral("a.bin"), 0, 200000, 0),
              QStringLiteral("a.bin: 0%, 0 of 200,000 bytes, 0 B/s, -:-- left"));
    // 0.1% is shown as 0%. At 1,000 bytes a second the remaining 999,000 bytes take 999 s, which
    // is 16 minutes and 39 seconds.
    EXPECT_EQ(ProgressText(QStringLiteral("a.bin"), 1000, 1000000, 1000),
              QStringLiteral("a.bin: 0%, 1,000 of 1,000,000 bytes, 1 kB/s, 16:39 left"));
    // 1240 ms is shown as 1.2 s; only this ending, of the three checked here, states the time.
    EXPECT_EQ(EndText(QStringLiteral("a.bin"), 2048, 2048, 1240, TSendEnd::Sent),
              QStringLiteral("a.bin: sent, 2,048 bytes in 1.2 s"));
    EXPECT_EQ(EndText(QStringLiteral("a.bin"), 1024, 2048, 1250, TSendEnd::Stopped),
              QStringLiteral("a.bin: stopped after 1,024 of 2,048 bytes"));
    // The last argument is the reason, put in brackets after "failed"; the count shows how far the
    // file got.
    EXPECT_EQ(
        EndText(QStringLiteral("a.bin"), 0, 2048, 1250, TSendEnd::Failed, QStringLiteral("the port was lost")),
        QStringLiteral("a.bin: failed (the port was lost) after 0 of 2,048 bytes"));
}

} // namespace
