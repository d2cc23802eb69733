#pragma once
// TCanvas: drawing into a control's backing image with the pixel rules of a
// classic 2D device interface, without antialiasing.
//
// Rules (all coordinates in image pixels):
// - A rectangle (Left, Top, Right, Bottom) covers the pixels Left..Right-1 and
//   Top..Bottom-1.
// - Rectangle and Ellipse draw their outline with the pen inside that
//   bounding box (a pen of width w covers the outer w pixels) and fill the
//   rest with the brush. With a clear pen the brush fills the whole shape.
// - Polygons are filled in alternate mode; a pixel belongs to the polygon when
//   its centre lies inside, pixels whose centre lies on a left or top edge
//   included, on a right or bottom edge excluded, so two polygons that share
//   an edge never overlap and leave no gap.
// - Arc draws the part of the ellipse outline (pen width inwards as above)
//   that runs counter-clockwise on screen from the ray towards the start point
//   to the ray towards the end point.
// - Text is drawn with its character cell's top-left corner at (x, y).
// Everything is clipped to the image. UI thread only (fonts need the GUI).
#include "platform/gui/Colors.h"
#include "platform/gui/Rect.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <span>

enum TPenStyle { psSolid, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TCanvas {
public:
    // Draws into *image, which the owner keeps alive and may resize.
    explicit TCanvas(QImage* image);

    TPen Pen;
    TBrush Brush;
    QFont Font;
    TColor FontColor = clBlack;

    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    // Fills with the brush, no outline.
    void FillRect(const TRect& rect);
    void Polygon(std::span<const TPoint> points);
    void Ellipse(int left, int top, int right, int bottom);
    void Arc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
    // Draws width nested one-pixel rings inwards from rect: left and top edges
    // in topColor, right and bottom edges (with the top-right and bottom-left
    // corners) in bottomColor; rect ends shrunk by width on every side.
    void Frame3D(TRect& rect, TColor topColor, TColor bottomColor, int width);

    int TextWidth(const QString& text) const;
    // Fills rect with the brush (when solid) and writes text at (x, y) clipped
    // to rect, in Font and FontColor.
    void TextRect(const TRect& rect, int x, int y, const QString& text);

    // The resolved RGB (0x00BBGGRR) of one pixel; black outside the image.
    TColor Pixel(int x, int y) const;

private:
    void FillSpan(int y, int x0, int x1, TColor color);
    void SetPixel(int x, int y, TColor color);
    void DrawLine(TPoint from, TPoint to, TColor color);
    QFont DrawingFont() const;

    QImage* image_;
};
