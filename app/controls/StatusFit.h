#pragma once
// Fits a sentence into a status panel of fixed width. A sentence that is too
// wide loses the middle of its longest word first (a device path such as
// /dev/serial/by-id/usb-FTDI_..._A1234567-if00-port0), so the port and the
// reason stay whole; only when that is not enough is the end cut off.
//
// Threads: UI thread (font metrics).
#include <QFontMetrics>
#include <QString>

QString FitToWidth(const QString& text, const QFontMetrics& metrics, int width);
