// Canvas pixel rules: exclusive right and bottom edges, outlines inside the
// bounds, gap-free polygon fills, arcs that split an outline, clipped text.
#include "platform/gui/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>

namespace {

// Draws shapes through a canvas onto a 40 by 30 image and checks the result pixel by pixel. The
// fixture first fills the image with this colour, which no shape uses for its visible parts, so
// whatever differs from it was drawn. Tests then measure a shape by its bounding box, by the
// number of pixels of one colour, and by single pixels at edges and corners. Pen, brush and font
// stay set on the canvas between calls, so a test must set them before the drawing that depends on
// them.
constexpr TColor kBackground = 0x123456;

class CanvasFixture : public ::testing::Test {
protected:
    CanvasFixture() : image_(40, 30, QImage::Format_RGB32), canvas_(&image_)
    {
        canvas_.Brush = TBrush{kBackground, bsSolid};
        canvas_.FillRect({0, 0, 40, 30});
    }

    // Bounding box of the pixels that differ from the background.
    TRect Drawn() const
    {
        // The box starts inside out, so the first differing pixel sets all four sides; an
        // untouched image returns {40, 30, 0, 0}. Right and bottom are one past the last pixel, to
        // compare directly with the bounds given to a shape.
        TRect box{40, 30, 0, 0};
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (canvas_.Pixel(x, y) == kBackground)
                    continue;
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
            }
        }
        return box;
    }
    int Count(TColor color) const
    {
        int count = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                count += canvas_.Pixel(x, y) == color;
        return count;
    }

    // The canvas draws through a pointer to the image, so the image must be declared first: it is
    // then built before the canvas and destroyed after it.
    QImage image_;
    TCanvas canvas_;
};

TEST_F(CanvasFixture, RectangleOutlineAndFillExcludeRightAndBottom)
{
    canvas_.Pen = TPen{clBlack, 1, psSolid};
    canvas_.Brush = TBrush{clWhite, bsSolid};
    canvas_.Rectangle(2, 3, 10, 8);
    EXPECT_EQ(Drawn(), (TRect{2, 3, 10, 8}));
    EXPECT_EQ(canvas_.Pixel(2, 3), clBlack);
    EXPECT_EQ(canvas_.Pixel(9, 7), clBlack);
    EXPECT_EQ(canvas_.Pixel(3, 4), clWhite);
    EXPECT_EQ(canvas_.Pixel(8, 6), clWhite);
    // The bounds span 8 by 5 pixels and the outline takes one on each side, which leaves 6 by 3.
    EXPECT_EQ(Count(clWhite), 6 * 3);
}

TEST_F(CanvasFixture, ClearPenFillsTheWholeRectangle)
{
    canvas_.Pen.Style = psClear;
    canvas_.Brush = TBrush{clWhite, bsSolid};
    canvas_.Rectangle(2, 3, 10, 8);
    // Without a pen the fill also takes the pixels the outline would have had, so all 8 by 5 are
    // white.
    EXPECT_EQ(Count(clWhite), 8 * 5);
    canvas_.Brush.Style = bsClear;
    canvas_.Pen = TPen{clRed, 1, psSolid};
    canvas_.Rectangle(20, 20, 25, 25);
    // A 5 by 5 square has 25 pixels, 9 of them inside the outline.
    EXPECT_EQ(Count(clRed), 16);
    EXPECT_EQ(canvas_.Pixel(22, 22), kBackground);
}

struct Box {
    int left, top, right, bottom;
};

class EllipseBounds : public CanvasFixture, public ::testing::WithParamInterface<Box> {};

TEST_P(EllipseBounds, ShapeFillsItsBoundingBoxExactly)
{
    const auto [l, t, r, b] = GetParam();
    canvas_.Pen = TPen{clBlack, 1, psSolid};
    canvas_.Brush = TBrush{clWhite, bsSolid};
    canvas_.Ellipse(l, t, r, b);
    EXPECT_EQ(Drawn(), (TRect{l, t, r, b}));
    // An even width has two middle columns: for 10 to 22 they are 15 and 16. The top is probed at
    // 16 and the bottom at 15; the left and right sides split the middle rows the same way.
    EXPECT_EQ(canvas_.Pixel((l + r) / 2, t), clBlack);
    EXPECT_EQ(canvas_.Pixel(l, (t + b) / 2), clBlack);
    EXPECT_EQ(canvas_.Pixel(r - 1, (t + b - 1) / 2), clBlack);
    EXPECT_EQ(canvas_.Pixel((l + r - 1) / 2, b - 1), clBlack);
    // A box of 3 by 3 is too small to expect a filled centre, so it skips this check.
    if (r - l > 4 && b - t > 4) {
        EXPECT_EQ(canvas_.Pixel((l + r) / 2, (t + b) / 2), clWhite);
    }
    // Mirror symmetric about both axes of the box.
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            // With an exclusive right edge the mirror of x is l + r - 1 - x: for 10 to 22, column
            // 10 pairs with 21.
            ASSERT_EQ(canvas_.Pixel(x, y), canvas_.Pixel(l + r - 1 - x, y)) << x << "," << y;
            ASSERT_EQ(canvas_.Pixel(x, y), canvas_.Pixel(x, t + b - 1 - y)) << x << "," << y;
        }
}

// The sizes cover equal and unequal sides, an odd height (27), a tiny box, and one as wide as the
// image, which touches its left, top and right edges.
INSTANTIATE_TEST_SUITE_P(Table, EllipseBounds,
                         ::testing::Values(Box{10, 4, 22, 16}, Box{9, 3, 23, 17}, Box{2, 1, 24, 23}, Box{5, 5, 8, 8},
                                           Box{0, 0, 40, 12}, Box{3, 2, 33, 29}));

TEST_F(CanvasFixture, TwoArcsSplitAWidePenOutlineWithoutOverlap)
{
    // Reference: the outline of an ellipse drawn with a 2-pixel pen.
    canvas_.Pen = TPen{clBlack, 2, psSolid};
    canvas_.Brush.Style = bsClear;
    canvas_.Ellipse(3, 2, 23, 22);
    const int outline = Count(clBlack);
    ASSERT_GT(outline, 0);
    // The reference outline is wiped so that only the pixels of the two arcs are counted below.
    canvas_.Brush = TBrush{kBackground, bsSolid};
    canvas_.FillRect({0, 0, 40, 30});
    // Upper-left half, counter-clockwise from the top-right ray to the bottom-left one.
    canvas_.Pen.Color = clRed;
    // The last four numbers are two points whose rays from the centre (13, 12) bound the arc, here
    // (23, 2) to (3, 22). The second arc swaps them and so takes the other half.
    canvas_.Arc(3, 2, 23, 22, 23, 2, 3, 22);
    canvas_.Pen.Color = clBlue;
    canvas_.Arc(3, 2, 23, 22, 3, 22, 23, 2);
    // A pixel missed where the arcs meet would leave the sum short of the whole outline.
    EXPECT_EQ(Count(clRed) + Count(clBlue), outline);
    // The 2-pixel pen lies inside the bounds: it takes columns 3 and 4 on the left, and 22 is the
    // last column on the right.
    EXPECT_EQ(canvas_.Pixel(3, 12), clRed);
    EXPECT_EQ(canvas_.Pixel(4, 12), clRed);
    EXPECT_EQ(canvas_.Pixel(13, 2), clRed);
    EXPECT_EQ(canvas_.Pixel(22, 12), clBlue);
    EXPECT_EQ(canvas_.Pixel(13, 21), clBlue);
    EXPECT_EQ(canvas_.Pixel(13, 12), kBackground); // pen only, no fill
}

TEST_F(CanvasFixture, ArcQuarterCoversOnlyItsQuadrant)
{
    canvas_.Pen = TPen{clRed, 1, psSolid};
    // Counter-clockwise from the right ray to the top ray: the upper-right quarter.
    canvas_.Arc(0, 0, 20, 20, 20, 10, 10, 0);
    const TRect drawn = Drawn();
    // The centre is (10, 10), so the quarter keeps to columns from 10 on and to rows up to 9;
    // Bottom is exclusive and may be 10.
    EXPECT_GE(drawn.Left, 10);
    EXPECT_LE(drawn.Bottom, 10);
    EXPECT_EQ(canvas_.Pixel(19, 9), clRed);
    EXPECT_EQ(canvas_.Pixel(10, 0), clRed);
}

TEST_F(CanvasFixture, PolygonsSharingEdgesLeaveNoGapAndDoNotOverlap)
{
    // The two bevel bands of a 30 x 20 frame, 3 pixels wide.
    const int l = 5, t = 5, r = 35, b = 25, w = 3;
    // Each band is an L of two sides. They share the slanted corner edges at the top right and
    // bottom left, where a fill rule could leave gaps.
    const std::array<TPoint, 6> upper{{{l, t}, {r, t}, {r - w, t + w}, {l + w, t + w}, {l + w, b - w}, {l, b}}};
    const std::array<TPoint, 6> lower{{{r, b}, {r, t}, {r - w, t + w}, {r - w, b - w}, {l + w, b - w}, {l, b}}};
    const std::array<TPoint, 4> middle{{{l + w, t + w}, {r - w, t + w}, {r - w, b - w}, {l + w, b - w}}};
    // With no pen, only the fill rule decides which pixels belong to a polygon. The solid brush
    // style set by the fixture stays in force, so the colour alone is changed.
    canvas_.Pen.Style = psClear;
    canvas_.Brush.Color = clRed;
    canvas_.Polygon(upper);
    canvas_.Brush.Color = clBlue;
    canvas_.Polygon(lower);
    canvas_.Brush.Color = clWhite;
    canvas_.Polygon(middle);
    EXPECT_EQ(Drawn(), (TRect{l, t, r, b}));
    // The frame has 30 * 20 = 600 pixels; one left unfilled would keep the background colour and
    // lower the sum. The middle has 24 * 14 = 336.
    EXPECT_EQ(Count(clRed) + Count(clBlue) + Count(clWhite), (r - l) * (b - t));
    EXPECT_EQ(Count(clWhite), (r - l - 2 * w) * (b - t - 2 * w));
    EXPECT_EQ(canvas_.Pixel(20, 5), clRed);
    EXPECT_EQ(canvas_.Pixel(5, 15), clRed);
    EXPECT_EQ(canvas_.Pixel(20, 24), clBlue);
    EXPECT_EQ(canvas_.Pixel(34, 15), clBlue);
}

TEST_F(CanvasFixture, Frame3DColoursEdgesAndShrinksTheRectangle)
{
    TRect rect{2, 2, 12, 10};
    canvas_.Frame3D(rect, clWhite, clBlack, 2);
    // The rectangle is passed by reference and comes back smaller by the frame width of 2 on each
    // side, ready for drawing the inside.
    EXPECT_EQ(rect, (TRect{4, 4, 10, 8}));
    EXPECT_EQ(canvas_.Pixel(2, 2), clWhite);
    EXPECT_EQ(canvas_.Pixel(3, 5), clWhite);
    EXPECT_EQ(canvas_.Pixel(6, 3), clWhite);
    EXPECT_EQ(canvas_.Pixel(11, 2), clBlack); // top-right corner
    EXPECT_EQ(canvas_.Pixel(2, 9), clBlack);  // bottom-left corner
    EXPECT_EQ(canvas_.Pixel(10, 5), clBlack);
    EXPECT_EQ(canvas_.Pixel(6, 8), clBlack);
    EXPECT_EQ(canvas_.Pixel(5, 5), kBackground);
    EXPECT_EQ(Drawn(), (TRect{2, 2, 12, 10}));
}

TEST_F(CanvasFixture, TextRectFillsAndClipsToTheRectangle)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    canvas_.Font = font;
    canvas_.FontColor = clBlack;
    canvas_.Brush = TBrush{clWhite, bsSolid};
    const TRect clip{4, 6, 20, 14};
    // Starts left of and above the clip rectangle.
    canvas_.TextRect(clip, 1, 2, QStringLiteral("WWWWWW"));
    EXPECT_EQ(Drawn(), clip);
    EXPECT_GT(Count(clBlack), 0);
    // The clip is 16 by 8, and all 128 pixels must be pure black or white.
    EXPECT_EQ(Count(clBlack) + Count(clWhite), clip.Width() * clip.Height()); // no antialiased shades
    EXPECT_GT(canvas_.TextWidth(QStringLiteral("WWWWWW")), clip.Width());
    EXPECT_EQ(canvas_.TextWidth(QString()), 0);
}

TEST_F(CanvasFixture, DrawingOutsideTheImageIsClipped)
{
    canvas_.Pen = TPen{clBlack, 1, psSolid};
    canvas_.Brush = TBrush{clWhite, bsSolid};
    // Only the part from (0, 0) to (2, 2) is on the image: the right and bottom outline show,
    // while the left and top ones fall outside, so (0, 0) is fill.
    canvas_.Rectangle(-5, -5, 3, 3);
    canvas_.Ellipse(30, 20, 60, 50);
    // The triangle's top edge runs along row 28 across the whole image, so (39, 29) lies just
    // below it, in the fill.
    const std::array<TPoint, 3> triangle{{{-10, 28}, {100, 28}, {50, 100}}};
    canvas_.Polygon(triangle);
    EXPECT_EQ(canvas_.Pixel(2, 2), clBlack);
    EXPECT_EQ(canvas_.Pixel(0, 0), clWhite);
    EXPECT_EQ(canvas_.Pixel(-1, 0), clBlack); // outside reads as black
    EXPECT_EQ(canvas_.Pixel(39, 29), clWhite);
}

} // namespace
