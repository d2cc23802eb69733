#pragma once
// Helpers for the kit's control tests: mouse events sent straight to a
// widget (no screen needed), ticks driven by hand, pixels of the backing image.
#include "platform/gui/Colors.h"
#include "platform/gui/CustomControl.h"

#include <QWidget>

void SendMousePress(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
void SendMouseRelease(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
void SendClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
// Runs the tick routine count times.
void RunTicks(int count);
// RGB (0x00BBGGRR) of a pixel of the control's backing image.
TColor PixelAt(const TCustomControl& control, int x, int y);
// The colour as it appears in the image (system colours resolved).
inline TColor Rgb(TColor color) { return ResolveColor(color); }
