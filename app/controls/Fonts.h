#pragma once
// The window fonts by the family names the layout uses ("MS Sans Serif",
// "Arial", "Courier New"), mapped to metric-compatible families installed on
// Linux. UI thread only; InstallFontSubstitutions is idempotent.
#include <QFont>
#include <QString>

void InstallFontSubstitutions();

// A font of the given family, height in pixels.
QFont PixelFont(const QString& family, int pixels);
