#pragma once
// The kit-wide format settings for the kit's own number and date texts.
// KitStartup fixes them to "." and "dd.mm.yy" whatever the user's locale.
// UI thread only.
#include <QChar>
#include <QString>

struct TKitFormatSettings {
    QChar DecimalSeparator;
    QString ShortDateFormat; // day, month and year codes as "dd.mm.yy"
};

// Before KitStartup: the user's locale. Writable like any process-wide setting.
TKitFormatSettings& KitFormatSettings();
