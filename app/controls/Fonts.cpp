/*
 * Registers Qt font substitutions for the layout's family names and builds fonts sized in pixels,
 * so that their height does not follow the screen's DPI.
 */
#include "app/controls/Fonts.h"

#include <QStringList>

void InstallFontSubstitutions()
{
    struct Substitution {
        const char* family;
        QStringList replacements;
    };
    const Substitution substitutions[] = {
        {"MS Sans Serif", {"Liberation Sans", "Arial", "DejaVu Sans"}},
        {"Arial", {"Liberation Sans", "DejaVu Sans"}},
        {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
    };
    for (const auto& substitution : substitutions) {
        const QString family = QString::fromLatin1(substitution.family);
        // insertSubstitutions appends to a family's list, so a family that already has one is left
        // alone and a second call adds nothing.
        if (!QFont::substitutes(family).isEmpty())
            continue;
        QFont::insertSubstitutions(family, substitution.replacements);
    }
}

QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}
