/*
 * Holds the parts of the byte reading that need no sink: the table of plain bytes, the opening of
 * a UTF-8 sequence, and the collecting and applying of SGR parameters. Read and Step in the header
 * drive them. For a CSI sequence the order is StartCsi, then CsiByte for its parameter and
 * intermediate bytes, then ApplySgr at a final m, which turns the collected numbers into style_.
 * Colours beyond the 16 go through Colour256 and NearestAnsiColour, so a style needs no more than
 * an index and bold.
 */
#include "app/display/TextDecoder.h"

#include "platform/display/TextCell.h"

#include <climits>

namespace {

// The 16 ANSI colours as xterm draws them.
constexpr int kAnsiRgb[16][3] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Lies outside 0 to 15, so that "no colour set" and black, index 0, stay apart.
constexpr int kDefault = -1;

} // namespace

// Takes an index from 0 to 255. From 16 on the cube number is read as three base 6 digits: 208
// gives 192, digits 5, 2, 0, so 255, 135, 0. From 232 on come greys, 8 up to 238.
void Colour256(int index, int& red, int& green, int& blue)
{
    if (index < 16) {
        red = kAnsiRgb[index][0];
        green = kAnsiRgb[index][1];
        blue = kAnsiRgb[index][2];
        return;
    }
    if (index < 232) {
        const int cube = index - 16;
        red = kCubeLevels[cube / 36];
        green = kCubeLevels[(cube / 6) % 6];
        blue = kCubeLevels[cube % 6];
        return;
    }
    red = green = blue = 8 + 10 * (index - 232);
}

// Distance weighted by the mean red level ("redmean"), a cheap stand-in for
// perceived difference.
int NearestAnsiColour(int red, int green, int blue)
{
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < 16; ++i) {
        const long meanRed = (red + kAnsiRgb[i][0]) / 2;
        const long dr = red - kAnsiRgb[i][0];
        const long dg = green - kAnsiRgb[i][1];
        const long db = blue - kAnsiRgb[i][2];
        const long distance =
            (((512 + meanRed) * dr * dr) >> 8) + 4 * dg * dg + (((767 - meanRed) * db * db) >> 8);
        // Strictly less, so of two equally near colours the lower index wins. For 255, 135, 0
        // index 3 scores 26846 and index 11 scores 57600, so 3 is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

TextDecoder::TextDecoder(TextOptions options, std::uint8_t style)
    : options_(options)
    , utf8_(options.characterSet == CharacterSet::Utf8)
    , hides_(options.escapes != AnsiEscapes::Show)
    , colours_(options.escapes == AnsiEscapes::Colours)
    , highMask_(options.characterSet == CharacterSet::Utf8 ? kHighs : 0)
    , style_(colours_ ? style : 0)
{
    for (int b = 0; b < 256; ++b)
        plain_[b] = b != 13 && b != 10 && !(b == kEsc && hides_) && (b < 0x80 || !utf8_);
}

bool TextDecoder::StartUtf8(std::uint8_t b, std::uint64_t at)
{
    // 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms,
    // and leads above 0xF4 go past U+10FFFF.
    if (b < 0xC2 || b > 0xF4)
        return false;
    state_ = State::Utf8;
    pending_[0] = b;
    pendingCount_ = 1;
    pendingAt_ = at;
    // Step puts back this full range after the first continuation byte, so a narrower range set
    // below holds for that byte alone. E2 82 AC starts with code_ 2 and ends as 0x20AC.
    low_ = 0x80;
    high_ = 0xBF;
    if (b < 0xE0) {
        needed_ = 1;
        code_ = b & 0x1Fu;
        return true;
    }
    if (b < 0xF0) {
        needed_ = 2;
        code_ = b & 0x0Fu;
        if (b == 0xE0)
            low_ = 0xA0; // no overlong form
        else if (b == 0xED)
            high_ = 0x9F; // no surrogate
        return true;
    }
    needed_ = 3;
    code_ = b & 0x07u;
    if (b == 0xF0)
        low_ = 0x90;
    else if (b == 0xF4)
        high_ = 0x8F; // at most U+10FFFF
    return true;
}

void TextDecoder::StartCsi()
{
    // Old values may stay in params_, as each entry is written before the count takes it in.
    paramCount_ = 0;
    csiPlain_ = true;
}

void TextDecoder::CsiByte(std::uint8_t b)
{
    if (b >= '0' && b <= '9') {
        if (paramCount_ == 0) {
            params_[0] = 0;
            subParam_[0] = false;
            paramCount_ = 1;
        }
        std::uint32_t& value = params_[paramCount_ - 1];
        // Stops growing once past 100000, so the value is at most 1000009 and fits the int that
        // ApplySgr reads.
        value = value > 100000 ? value : value * 10 + (b - '0');
        return;
    }
    if (b == ';' || b == ':') {
        if (paramCount_ == 0) {
            params_[0] = 0;
            subParam_[0] = false;
            paramCount_ = 1;
        }
        if (paramCount_ < kMaxParams) {
            params_[paramCount_] = 0;
            subParam_[paramCount_] = b == ':';
            ++paramCount_;
        }
        return;
    }
    // A private marker (< = > ?) or an intermediate byte: not a plain SGR.
    csiPlain_ = false;
}

void TextDecoder::ApplySgr()
{
    int colour = (style_ & kStyleColoured) ? (style_ & kStyleColourMask) : kDefault;
    bool bold = (style_ & kStyleBold) != 0;
    if (paramCount_ == 0) {
        colour = kDefault;
        bold = false;
    }
    int k = 0;
    // The value of parameter at (0 when missing).
    const auto param = [&](int at) { return at < paramCount_ ? static_cast<int>(params_[at]) : 0; };
    while (k < paramCount_) {
        const int p = param(k);
        if (p == 38 || p == 48) {
            // Extended colour, by colons (38:5:n, 38:2::r:g:b, 38:2:r:g:b) or
            // by semicolons (38;5;n, 38;2;r;g;b).
            int sub = k + 1;
            // For 38:5:196;1 sub stops at 3, the first parameter not joined by a colon, and the
            // outer loop goes on there.
            while (sub < paramCount_ && subParam_[sub])
                ++sub;
            const bool colons = sub > k + 1;
            int picked = kDefault;
            int next = k + 1;
            const int kind = param(k + 1);
            if (kind == 5) {
                const int index = param(k + 2);
                if (index >= 0 && index < 256) {
                    int r = 0, g = 0, b = 0;
                    Colour256(index, r, g, b);
                    picked = index < 16 ? index : NearestAnsiColour(r, g, b);
                }
                next = colons ? sub : k + 3;
            } else if (kind == 2) {
                // The colon form may carry a colour-space id before r, g, b.
                const int first = colons && sub - (k + 2) >= 4 ? k + 3 : k + 2;
                const auto level = [&](int at) { return param(at) > 255 ? 255 : param(at); };
                // 38:2::10:20:30 holds six values, so first is 3; 38:2:10:20:30 holds five, so
                // first is 2.
                picked = NearestAnsiColour(level(first), level(first + 1), level(first + 2));
                next = colons ? sub : k + 5;
            } else {
                next = colons ? sub : k + 2;
            }
            // A background is parsed too, since otherwise the 1 in 48;5;1 would be read as bold.
            if (p == 38 && picked != kDefault)
                colour = picked;
            k = next;
            continue;
        }
        if (p == 0) {
            colour = kDefault;
            bold = false;
        } else if (p == 1) {
            bold = true;
        } else if (p == 22) {
            bold = false;
        } else if (p >= 30 && p <= 37) {
            colour = p - 30;
        } else if (p >= 90 && p <= 97) {
            colour = p - 90 + 8;
        } else if (p == 39) {
            colour = kDefault;
        }
        ++k;
    }
    style_ = colour == kDefault ? (bold ? kStyleBold : 0) : ColouredStyle(colour, bold);
}
