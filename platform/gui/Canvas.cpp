/*
 * Draws shapes, frames and text into the caller's QImage, whose rows are written as QRgb and so
 * must have 32 bits a pixel. Shapes end in SetPixel and FillSpan, which clip to the image, so
 * coordinates may lie outside it; only TextRect uses QPainter. Right and bottom edges are
 * exclusive. Ellipse, Arc and the fill of Polygon test pixel centres in doubled coordinates, where
 * x + 0.5 becomes the integer 2x + 1 and nothing is rounded.
 */
#include "platform/gui/Canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

QRgb ToRgb(TColor color)
{
    // A TColor holds red in its low byte, a QRgb in bits 16 to 23: 0x0000FF becomes 0xFFFF0000,
    // opaque red.
    const TColor rgb = ResolveColor(color);
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Ellipse membership in doubled coordinates, exact in integers: the pixel's
// centre lies inside (or on) the ellipse inscribed in the bounding box.
class EllipseArea {
public:
    EllipseArea(int left, int top, int right, int bottom)
        : sumX_(std::int64_t{left} + right), sumY_(std::int64_t{top} + bottom),
          w_(right - left), h_(bottom - top)
    {
    }

    bool Empty() const { return w_ <= 0 || h_ <= 0; }

    bool Contains(int x, int y) const
    {
        // A pen thicker than half the box gives a negative size, whose square would look valid:
        // left 3 and right 1 make w_ -2.
        if (Empty())
            return false;
        const std::int64_t dx = 2 * std::int64_t{x} + 1 - sumX_;
        const std::int64_t dy = 2 * std::int64_t{y} + 1 - sumY_;
        const std::int64_t w2 = w_ * w_;
        const std::int64_t h2 = h_ * h_;
        // In the box 0, 0, 4, 4 pixel (0, 0) has dx = dy = -3 and 288 > 256, so it is outside;
        // pixel (1, 0) gives 160 and is inside. The sums fit 64 bits for square boxes of up to
        // 46340 pixels a side.
        return dx * dx * h2 + dy * dy * w2 <= w2 * h2;
    }

private:
    std::int64_t sumX_;
    std::int64_t sumY_;
    std::int64_t w_;
    std::int64_t h_;
};

struct Vec {
    std::int64_t x;
    std::int64_t y;
};

std::int64_t Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
std::int64_t Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// Whether direction p lies in the counter-clockwise sweep [s, e) (y up).
bool InSweep(Vec s, Vec e, Vec p)
{
    const std::int64_t turn = Cross(s, e);
    if (turn > 0)
        return Cross(s, p) >= 0 && Cross(p, e) > 0;
    // More than half a turn: the complement of the sweep from e to s. Negating also swaps the
    // ends, so s stays in and e out. The swapped call has a positive turn and does not recurse
    // again.
    if (turn < 0)
        return !InSweep(e, s, p);
    if (Dot(s, e) > 0)
        return true; // start and end on one ray: the whole outline
    // Start and end are opposite: the half turn to the left of s, with the ray of s itself.
    const std::int64_t side = Cross(s, p);
    return side > 0 || (side == 0 && Dot(s, p) > 0);
}

// ceil(a / b) for b > 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Division truncates towards zero, which is already the ceiling for negative values: -3 / 2 is
    // -1, while 3 / 2 gives 1 and needs the step to 2.
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Twice the x of an edge crossing as the fraction num / den, den > 0.
struct Crossing {
    std::int64_t num;
    std::int64_t den;
};

} // namespace

TCanvas::TCanvas(QImage* image) : image_(image) {}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
        return;
    reinterpret_cast<QRgb*>(image_->scanLine(y))[x] = ToRgb(color);
}

void TCanvas::FillSpan(int y, int x0, int x1, TColor color)
{
    if (y < 0 || y >= image_->height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image_->width());
    if (x0 >= x1)
        return;
    auto* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
    std::fill(line + x0, line + x1, ToRgb(color));
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
        return clBlack;
    const QRgb rgb = image_->pixel(x, y);
    return TColor(qRed(rgb)) | (TColor(qGreen(rgb)) << 8) | (TColor(qBlue(rgb)) << 16);
}

void TCanvas::FillRect(const TRect& rect)
{
    if (Brush.Style == bsClear)
        return;
    for (int y = rect.Top; y < rect.Bottom; ++y)
        FillSpan(y, rect.Left, rect.Right, Brush.Color);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    // The border lies inside the box, one ring per pixel of pen width, and the fill covers only
    // what is left. A solid pen of width 0 still draws one pixel.
    const int pen = Pen.Style == psSolid ? std::max(Pen.Width, 1) : 0;
    FillRect(TRect{left, top, right, bottom}.Shrunk(pen));
    for (int i = 0; i < pen; ++i) {
        const TRect ring = TRect{left, top, right, bottom}.Shrunk(i);
        if (ring.Width() <= 0 || ring.Height() <= 0)
            break;
        FillSpan(ring.Top, ring.Left, ring.Right, Pen.Color);
        FillSpan(ring.Bottom - 1, ring.Left, ring.Right, Pen.Color);
        // The corner pixels are already drawn by the two rows.
        for (int y = ring.Top + 1; y < ring.Bottom - 1; ++y) {
            SetPixel(ring.Left, y, Pen.Color);
            SetPixel(ring.Right - 1, y, Pen.Color);
        }
    }
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    const EllipseArea outer(left, top, right, bottom);
    if (outer.Empty())
        return;
    const int pen = Pen.Style == psSolid ? std::max(Pen.Width, 1) : 0;
    // Pixels in outer but not in inner form the border. Without a pen both areas are equal and
    // only the fill remains; with a pen too thick for the box inner is empty and the whole ellipse
    // takes the pen colour.
    const EllipseArea inner(left + pen, top + pen, right - pen, bottom - pen);
    for (int y = std::max(top, 0); y < std::min(bottom, image_->height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, image_->width()); ++x) {
            if (!outer.Contains(x, y))
                continue;
            if (inner.Contains(x, y)) {
                if (Brush.Style == bsSolid)
                    SetPixel(x, y, Brush.Color);
            } else {
                SetPixel(x, y, pen > 0 ? Pen.Color : Brush.Color);
            }
        }
    }
}

void TCanvas::Arc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY)
{
    if (Pen.Style == psClear)
        return;
    const EllipseArea outer(left, top, right, bottom);
    if (outer.Empty())
        return;
    const int pen = std::max(Pen.Width, 1);
    const EllipseArea inner(left + pen, top + pen, right - pen, bottom - pen);
    const std::int64_t sumX = std::int64_t{left} + right;
    const std::int64_t sumY = std::int64_t{top} + bottom;
    // Doubled coordinates relative to the centre, y turned upwards.
    const Vec s{2 * std::int64_t{startX} - sumX, sumY - 2 * std::int64_t{startY}};
    const Vec e{2 * std::int64_t{endX} - sumX, sumY - 2 * std::int64_t{endY}};
    for (int y = std::max(top, 0); y < std::min(bottom, image_->height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, image_->width()); ++x) {
            if (!outer.Contains(x, y) || inner.Contains(x, y))
                continue;
            // The pixel's centre in the same coordinates: in the box 0, 0, 10, 10 pixel (9, 0)
            // becomes (9, 9), up and to the right.
            const Vec p{2 * std::int64_t{x} + 1 - sumX, sumY - 2 * std::int64_t{y} - 1};
            if (InSweep(s, e, p))
                SetPixel(x, y, Pen.Color);
        }
    }
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    // Two points enclose nothing and get the outline only.
    if (Brush.Style == bsSolid && points.size() >= 3) {
        const auto [minIt, maxIt] = std::minmax_element(
            points.begin(), points.end(), [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
        const int yFirst = std::max(minIt->Y, 0);
        const int yLast = std::min(maxIt->Y, image_->height());
        std::vector<Crossing> crossings;
        for (int y = yFirst; y < yLast; ++y) {
            crossings.clear();
            for (std::size_t i = 0; i < points.size(); ++i) {
                const TPoint a = points[i];
                const TPoint b = points[(i + 1) % points.size()];
                // The row's centre line y + 0.5 never meets a vertex.
                if ((a.Y <= y) == (b.Y <= y))
                    continue;
                std::int64_t den = std::int64_t{b.Y} - a.Y;
                // For the edge (0, 0) to (4, 4) and y = 1, den is 4 and num 12: 12 / 4 = 3 is
                // twice the x of 1.5.
                std::int64_t num = 2 * std::int64_t{a.X} * den + (2 * std::int64_t{y} + 1 - 2 * std::int64_t{a.Y}) * (std::int64_t{b.X} - a.X);
                // The comparison below multiplies by the denominators, and a negative one would
                // reverse it.
                if (den < 0) {
                    den = -den;
                    num = -num;
                }
                crossings.push_back({num, den});
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const Crossing& a, const Crossing& b) { return a.num * b.den < b.num * a.den; });
            // Fills between the first and second crossing, the third and fourth, and so on, which
            // leaves holes where the outline overlaps itself.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // First pixel whose centre is at or right of the crossing.
                const auto from = CeilDiv(crossings[i].num - crossings[i].den, 2 * crossings[i].den);
                // The same rounding makes the right end exclusive: a crossing at 1.5 gives
                // CeilDiv(12 - 4, 8) = 1, so pixel 1 belongs to a span starting there and not to
                // one ending there.
                const auto to = CeilDiv(crossings[i + 1].num - crossings[i + 1].den, 2 * crossings[i + 1].den);
                FillSpan(y, static_cast<int>(std::clamp<std::int64_t>(from, -1, image_->width())),
                         static_cast<int>(std::clamp<std::int64_t>(to, -1, image_->width())), Brush.Color);
            }
        }
    }
    if (Pen.Style == psSolid) {
        // Drawn over the fill. Each line omits its end point, which the next line starts with; the
        // last one closes the shape.
        for (std::size_t i = 0; i < points.size(); ++i)
            DrawLine(points[i], points[(i + 1) % points.size()], Pen.Color);
    }
}

void TCanvas::DrawLine(TPoint from, TPoint to, TColor color)
{
    // Bresenham; the end point is left out, as a line to a point does.
    const int dx = std::abs(to.X - from.X);
    const int dy = -std::abs(to.Y - from.Y);
    const int sx = from.X < to.X ? 1 : -1;
    const int sy = from.Y < to.Y ? 1 : -1;
    // From (0, 0) to (3, 1) the error starts at 3 - 1 = 2 and the loop draws (0, 0), (1, 0) and
    // (2, 1). Equal points draw nothing.
    int error = dx + dy;
    int x = from.X;
    int y = from.Y;
    while (x != to.X || y != to.Y) {
        SetPixel(x, y, color);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void TCanvas::Frame3D(TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    for (int i = 0; i < width; ++i) {
        if (rect.Width() > 0 && rect.Height() > 0) {
            // The top colour stops one pixel short, so the top right and bottom left corners take
            // the bottom colour.
            FillSpan(rect.Top, rect.Left, rect.Right - 1, topColor);
            for (int y = rect.Top; y < rect.Bottom - 1; ++y)
                SetPixel(rect.Left, y, topColor);
            for (int y = rect.Top; y < rect.Bottom; ++y)
                SetPixel(rect.Right - 1, y, bottomColor);
            FillSpan(rect.Bottom - 1, rect.Left, rect.Right, bottomColor);
        }
        // rect is the caller's: it comes back shrunk by width, as the area inside the frame.
        rect = rect.Shrunk(1);
    }
}

// Shared by TextWidth and TextRect, so that text is measured with the font it is drawn in.
QFont TCanvas::DrawingFont() const
{
    QFont font = Font;
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

int TCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(DrawingFont()).horizontalAdvance(text);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text)
{
    // With a clear brush this paints nothing and the text goes over what is there.
    FillRect(rect);
    if (text.isEmpty() || rect.Width() <= 0 || rect.Height() <= 0 || image_->isNull())
        return;
    QPainter painter(image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
    const QFont font = DrawingFont();
    painter.setFont(font);
    painter.setPen(ToQColor(FontColor));
    // drawText takes the baseline, whereas y is the top of the text, hence the ascent.
    painter.drawText(x, y + QFontMetrics(font).ascent(), text);
}
