/*
 * Keeps one process-wide settings object, filled from the system locale at first use.
 */
#include "kit/KitFormat.h"

#include <QLocale>

TKitFormatSettings& KitFormatSettings()
{
    static TKitFormatSettings settings{QLocale::system().decimalPoint().front(),
                                       QLocale::system().dateFormat(QLocale::ShortFormat)};
    return settings;
}
