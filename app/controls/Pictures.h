#pragma once
// The button pictures and the program icon, drawn with QPainter into images
// with a transparent background (so the bottom-left pixel is transparent, as
// the pictures expect). Drawn without antialiasing; any thread may call.
#include <QImage>

constexpr int kLampSize = 13;
constexpr int kLampFrames = 4;

// Yellow nine-pin connector above the word "com", 23 x 20.
QImage ConnectorPicture();

// Strip of four 13 x 13 frames for a line switch, left to right: up (red
// lamp), disabled (grey outline), being pressed (grey outline), latched down
// (green lamp). 52 x 13.
QImage LineSwitchStrip();

enum class ArrowDirection { Up, Down };

// Cyan arrow, 13 x 13.
QImage ArrowPicture(ArrowDirection direction);

// Printer, 16 x 14.
QImage PrinterPicture();

// The program icon: two terminal screens side by side, 32 x 32.
QImage ProgramIconPicture();

// Frame `index` of a strip of `frames` equally wide frames.
QImage StripFrame(const QImage& strip, int frames, int index);
