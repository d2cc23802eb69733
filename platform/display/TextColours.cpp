#include "platform/display/TextColours.h"

#include <cmath>

namespace {

constexpr QRgb kShown[16] = {
    0x000000, // black
    0x700000, // red: dark
    0xA0FFA0, // green: light
    0xFFFF80, // yellow: light
    0x000080, // blue: dark
    0x600060, // magenta: dark
    0xA0FFFF, // cyan: light
    0xFFFFFF, // white
    0x303030, // bright black: dark grey
    0xFFE0E0, // bright red: light
    0xE0FFE0, // bright green: light
    0xFFFFC0, // bright yellow: light
    0x000040, // bright blue: darker
    0xFFE0FF, // bright magenta: light
    0xE0FFFF, // bright cyan: light
    0xFFFFFF, // bright white
};

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c)
{
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

} // namespace

QColor TextColour(int index)
{
    return QColor(kShown[index & 15]);
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
