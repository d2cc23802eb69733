#pragma once
// The colours a receive display draws styled text in (TextCell's colour
// indexes 0..15), chosen to stay readable on the display's grey background
// (clGray, 0x808080): each has a contrast ratio of at least 3:1 against it,
// the dark ones below it and the light ones above it. Bright black, which
// would vanish into the grey, is a dark grey; white stays white, as the
// display's own text.
//
// Threads: pure functions, any thread.
#include <QColor>

#include <cstdint>

QColor TextColour(int index);

// The contrast ratio of two colours (1 to 21), as the accessibility
// guidelines define it from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
