/*
 * Draws small pictures in code, each into a fresh transparent image. Coordinates are pixels, and a
 * shape outlined with the one-pixel pen covers one pixel more than its given width and height. The
 * lamps are laid side by side in a strip, which StripFrame cuts back into frames.
 */
#include "app/controls/Pictures.h"

#include "platform/gui/Colors.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

namespace {

QImage TransparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is painted on
    // it.
    image.fill(Qt::transparent);
    return image;
}

QColor Dark(TColor color)
{
    // A factor of 200 halves the brightness.
    return ToQColor(color).darker(200);
}

void DrawLamp(QPainter& painter, int left, TColor color)
{
    painter.setPen(Dark(color));
    painter.setBrush(ToQColor(color));
    // With its outline the circle spans columns 1 to 11 of the 13-pixel frame, leaving a clear
    // column on each side.
    painter.drawEllipse(left + 1, 1, 10, 10);
    painter.setPen(ToQColor(clWhite));
    painter.drawPoint(left + 4, 4);
    painter.drawPoint(left + 5, 4);
    painter.drawPoint(left + 4, 5);
}

void DrawLampOutline(QPainter& painter, int left)
{
    painter.setPen(ToQColor(clGray));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(left + 1, 1, 10, 10);
}

} // namespace

QImage ConnectorPicture()
{
    QImage image = TransparentImage(23, 20);
    QPainter painter(&image);
    painter.setPen(ToQColor(clBlack));
    painter.setBrush(ToQColor(clYellow));
    painter.drawPolygon(QPolygon({QPoint(1, 1), QPoint(21, 1), QPoint(18, 9), QPoint(4, 9)}));
    painter.setPen(ToQColor(clBlack));
    // Five dots at x = 5, 8, 11, 14 and 17, then four at 7, 10, 13 and 16, make the nine pins.
    for (int x = 5; x <= 17; x += 3)
        painter.drawPoint(x, 4);
    for (int x = 7; x <= 16; x += 3)
        painter.drawPoint(x, 7);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.drawText(QRect(0, 10, 23, 10), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("com"));
    return image;
}

QImage LineSwitchStrip()
{
    QImage image = TransparentImage(kLampSize * kLampFrames, kLampSize);
    QPainter painter(&image);
    // The frames start at x = 0, 13, 26 and 39, in the order of LatchButton's frame numbers.
    DrawLamp(painter, 0, clRed);
    DrawLampOutline(painter, kLampSize);
    DrawLampOutline(painter, 2 * kLampSize);
    DrawLamp(painter, 3 * kLampSize, clLime);
    return image;
}

QImage ArrowPicture(ArrowDirection direction)
{
    QImage image = TransparentImage(kLampSize, kLampSize);
    QPainter painter(&image);
    painter.setPen(Dark(clAqua));
    painter.setBrush(ToQColor(clAqua));
    // Drawn pointing up; the down arrow is its mirror image.
    painter.drawPolygon(QPolygon(
        {QPoint(6, 1), QPoint(11, 6), QPoint(7, 6), QPoint(7, 11), QPoint(5, 11), QPoint(5, 6), QPoint(1, 6)}));
    painter.end();
    // Flipping vertically moves the tip from (6, 1) to (6, 11).
    if (direction == ArrowDirection::Down)
        return image.mirrored(false, true);
    return image;
}

QImage PrinterPicture()
{
    QImage image = TransparentImage(16, 14);
    QPainter painter(&image);
    painter.setPen(ToQColor(clBlack));
    painter.setBrush(ToQColor(clWhite));
    painter.drawRect(4, 0, 7, 4);
    painter.setBrush(ToQColor(clSilver));
    // The body is painted over the lower edge of the sheet above; with its outline it fills
    // columns 0 to 15.
    painter.drawRect(0, 4, 15, 6);
    painter.setPen(ToQColor(clLime));
    painter.drawPoint(12, 6);
    painter.setPen(ToQColor(clBlack));
    painter.setBrush(ToQColor(clWhite));
    // Painted last, so that this sheet covers the body's lower edge.
    painter.drawRect(3, 9, 9, 3);
    return image;
}

QImage ProgramIconPicture()
{
    QImage image = TransparentImage(32, 32);
    QPainter painter(&image);
    const QColor text = ToQColor(clLime);
    for (int left : {1, 17}) {
        painter.setPen(ToQColor(clBlack));
        painter.setBrush(ToQColor(clSilver));
        painter.drawRect(left, 6, 13, 16);
        painter.setBrush(ToQColor(clBlack));
        painter.drawRect(left + 2, 8, 9, 9);
        painter.setPen(text);
        // Lines at y = 10, 12 and 14 end 3, 5 and 3 pixels right of their start, like text of
        // uneven length.
        for (int y = 10; y <= 15; y += 2)
            painter.drawLine(left + 4, y, left + 4 + (y % 4 == 0 ? 5 : 3), y);
        painter.setPen(ToQColor(clBlack));
        painter.drawLine(left + 6, 23, left + 6, 27);
    }
    // Joins the feet of the two stems, which stand at x = 7 and x = 23.
    painter.setPen(ToQColor(clBlue));
    painter.drawLine(7, 27, 23, 27);
    painter.drawLine(7, 28, 23, 28);
    return image;
}

QImage StripFrame(const QImage& strip, int frames, int index)
{
    // A bad index gives a null image; a frame count of 0 must not reach the division below.
    if (frames <= 0 || index < 0 || index >= frames)
        return {};
    // 52 pixels in 4 frames make 13 each, so index 3 copies from x = 39.
    const int width = strip.width() / frames;
    return strip.copy(index * width, 0, width, strip.height());
}
