#include "platform/gui/Colors.h"

namespace {

// System colours, chosen to match the classic Windows 3D look.
struct SystemColor {
    std::uint8_t index;
    TColor rgb;
};

constexpr SystemColor kSystemColors[] = {
    {0x05, 0xFFFFFF}, // window background
    {0x08, 0x000000}, // window text
    {0x0F, 0xC0C0C0}, // button face
    {0x10, 0x808080}, // button shadow
    {0x11, 0x808080}, // grey text
    {0x12, 0x000000}, // button text
    {0x14, 0xFFFFFF}, // button highlight
};

} // namespace

TColor ResolveColor(TColor color)
{
    if ((color >> 24) != 0x80)
        return color & 0x00FFFFFF;
    const auto index = static_cast<std::uint8_t>(color & 0xFF);
    for (const auto& entry : kSystemColors) {
        if (entry.index == index)
            return entry.rgb;
    }
    return clBlack;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ResolveColor(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
