// Frame control: painted frame geometry read from the backing image, setter
// rules, button modes with their events and pressed look.
#include "kit/Korvane.h"

#include "tests/kit/KitFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the protected button behaviour for the tests.
class TestFrame : public TRahmen {
public:
    // The frame has no parent and keeps its initial size of 200 by 100, on which the pixel
    // coordinates in these tests rest.
    TestFrame() : TRahmen(nullptr) {}
    using TRahmen::DrawState;
    using TRahmen::FrameChecked;
    using TRahmen::SetBtnLook;
    using TRahmen::SetBtnMode;
};

// The named colours go through Rgb so that they can be compared with what PixelAt reads from the
// image.
const TColor kHighlight = Rgb(clBtnHighlight);
const TColor kShadow = Rgb(clBtnShadow);
const TColor kFace = Rgb(clBtnFace);

// Every pixel in the rectangle has the colour.
::testing::AssertionResult Filled(const TCustomControl& control, TRect rect, TColor color)
{
    // Right and Bottom are exclusive: {2, 0, 198, 2} covers columns 2 to 197 of rows 0 and 1. The
    // scan stops at the first pixel that differs, and an empty rectangle passes.
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        for (int x = rect.Left; x < rect.Right; ++x) {
            if (PixelAt(control, x, y) != color)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << PixelAt(control, x, y)
                       << ", expected " << color;
        }
    }
    return ::testing::AssertionSuccess();
}

// The bevel and the band are two pixels wide each, so the inner area starts at 4 and ends 4 before
// the far edges: {4, 4, 196, 96}. The bevel strips leave out the 2 by 2 corners, where two sides
// meet.
TEST(RahmenPaint, InitialValuesDrawRaisedBevelBandAndInnerArea)
{
    TestFrame frame;
    frame.SetColBgnd(clWhite); // tells the inner area from the band
    frame.PaintNow();
    ASSERT_EQ(frame.Image().size(), QSize(200, 100));
    EXPECT_TRUE(Filled(frame, {2, 0, 198, 2}, kHighlight));   // top bevel
    EXPECT_TRUE(Filled(frame, {0, 2, 2, 98}, kHighlight));    // left bevel
    EXPECT_TRUE(Filled(frame, {2, 98, 198, 100}, kShadow));   // bottom bevel
    EXPECT_TRUE(Filled(frame, {198, 2, 200, 98}, kShadow));   // right bevel
    EXPECT_TRUE(Filled(frame, {2, 2, 198, 4}, kFace));        // band
    EXPECT_TRUE(Filled(frame, {2, 96, 198, 98}, kFace));
    EXPECT_TRUE(Filled(frame, {2, 4, 4, 96}, kFace));
    EXPECT_TRUE(Filled(frame, {196, 4, 198, 96}, kFace));
    EXPECT_TRUE(Filled(frame, {4, 4, 196, 96}, Rgb(clWhite))); // inner area
    EXPECT_EQ(frame.PaintRect(), (TRect{4, 4, 196, 96}));
    // The corner pixels belong to one of the two bevel bands.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {199, 0}, {0, 99}, {199, 99}}) {
        const TColor corner = PixelAt(frame, x, y);
        EXPECT_TRUE(corner == kHighlight || corner == kShadow) << x << "," << y;
    }
}

TEST(RahmenPaint, DefaultFrameCoversEveryPixel)
{
    TestFrame frame;
    frame.PaintNow();
    EXPECT_EQ(frame.PaintRect(), (TRect{4, 4, 196, 96}));
    EXPECT_TRUE(Filled(frame, {4, 4, 196, 96}, kFace));
    // Black stands for a pixel that nothing was drawn on. The count means something only as long
    // as the default frame itself uses no black.
    int untouched = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            untouched += PixelAt(frame, x, y) == clBlack;
    EXPECT_EQ(untouched, 0);
}

// With the left side open, neither bevel nor band takes room there, so the inner area begins at
// column 0. The top bevel also runs from column 0, since there is no left bevel to meet in the
// corner.
TEST(RahmenPaint, OpenLeftSideDrawsNothingThere)
{
    TestFrame frame;
    frame.SetColBgnd(clWhite);
    frame.SetBordLeft(false);
    frame.PaintNow();
    EXPECT_EQ(frame.PaintRect(), (TRect{0, 4, 196, 96}));
    EXPECT_TRUE(Filled(frame, {0, 4, 196, 96}, Rgb(clWhite)));
    EXPECT_TRUE(Filled(frame, {0, 0, 198, 2}, kHighlight));
    EXPECT_TRUE(Filled(frame, {2, 98, 198, 100}, kShadow));
    EXPECT_TRUE(Filled(frame, {198, 2, 200, 98}, kShadow));
}

// The border adds one pixel outside the bevel: 1 + 2 + 2 puts the inner area at 5. The bevel
// strips start at column 3, past the border and the two-pixel corner.
TEST(RahmenPaint, FramedDrawsTheButtonBorderWithoutButtonMode)
{
    TestFrame frame;
    frame.SetColBtnBord(clBlue);
    frame.SetColBgnd(clWhite);
    frame.SetFramed(true);
    frame.PaintNow();
    const TColor border = Rgb(clBlue);
    EXPECT_TRUE(Filled(frame, {0, 0, 200, 1}, border));
    EXPECT_TRUE(Filled(frame, {0, 99, 200, 100}, border));
    EXPECT_TRUE(Filled(frame, {0, 0, 1, 100}, border));
    EXPECT_TRUE(Filled(frame, {199, 0, 200, 100}, border));
    EXPECT_TRUE(Filled(frame, {3, 1, 197, 3}, kHighlight));
    EXPECT_TRUE(Filled(frame, {3, 97, 197, 99}, kShadow));
    EXPECT_EQ(frame.PaintRect(), (TRect{5, 5, 195, 95}));
    EXPECT_TRUE(Filled(frame, {5, 5, 195, 95}, Rgb(clWhite)));
}

// An inner bevel is switched on, yet a bevel width of 0 leaves both bevels without any pixels, and
// the inner area fills the whole control.
TEST(RahmenPaint, ZeroWidthsDrawNoBevelAndNoBand)
{
    TestFrame frame;
    frame.SetColBgnd(clWhite);
    frame.SetBevelIn(bvLowered);
    frame.SetBevWidth(0);
    frame.SetBordWidth(0);
    frame.PaintNow();
    EXPECT_EQ(frame.PaintRect(), (TRect{0, 0, 200, 100}));
    EXPECT_TRUE(Filled(frame, {0, 0, 200, 100}, Rgb(clWhite)));
}

// The layers add up from the edge: outer bevel 0-1, band 2-3, inner bevel 4-5, so the inner area
// starts at 6. Lowered swaps the raised colours, with shadow on top and highlight at the bottom.
TEST(RahmenPaint, InnerBevelLoweredInsideTheBand)
{
    TestFrame frame;
    frame.SetColBgnd(clWhite);
    frame.SetBevelIn(bvLowered);
    frame.PaintNow();
    EXPECT_TRUE(Filled(frame, {6, 4, 194, 6}, kShadow));
    EXPECT_TRUE(Filled(frame, {6, 94, 194, 96}, kHighlight));
    EXPECT_EQ(frame.PaintRect(), (TRect{6, 6, 194, 94}));
}

struct ClampCase {
    int value;
    int stored;
};

class RahmenClamp : public ::testing::TestWithParam<ClampCase> {};

// Out-of-range widths are not refused but moved to the nearest limit, so 9 is stored as 5 and -3
// as 0. Both setters follow the same rule.
TEST_P(RahmenClamp, WidthsAreStoredClampedToZeroToFive)
{
    const auto [value, stored] = GetParam();
    TestFrame frame;
    frame.SetBevWidth(value);
    frame.SetBordWidth(value);
    EXPECT_EQ(frame.BevWidth(), stored);
    EXPECT_EQ(frame.BordWidth(), stored);
}

INSTANTIATE_TEST_SUITE_P(Table, RahmenClamp,
                         ::testing::Values(ClampCase{9, 5}, ClampCase{-3, 0}, ClampCase{5, 5}, ClampCase{0, 0},
                                           ClampCase{3, 3}));

// The setter compares the raw argument with the stored width and clamps afterwards. Passing 5
// again changes nothing, whereas 9 differs from the stored 5 and asks for a repaint although 5 is
// stored once more. Clamping first would make the second case silent.
TEST(RahmenSetters, CompareWithTheValuePassedInThenClamp)
{
    TestFrame frame;
    frame.SetBevWidth(5);
    frame.PaintNow();
    frame.SetBevWidth(5);
    EXPECT_FALSE(frame.Invalidated());
    frame.SetBevWidth(9); // differs from the stored 5, stores 5 again
    EXPECT_TRUE(frame.Invalidated());
    EXPECT_EQ(frame.BevWidth(), 5);
    // Painting clears the invalidated state; without this call the next check would still see the
    // request made by the 9. The colour set next is the one the frame already has.
    frame.PaintNow();
    frame.SetColBgnd(clBtnFace);
    EXPECT_FALSE(frame.Invalidated());
    frame.SetBordTop(false);
    EXPECT_TRUE(frame.Invalidated());
}

// Records the events of a frame in order.
struct EventLog {
    std::vector<std::string> events;
    // The handlers hold a pointer to this log, so it must stay at its address for as long as the
    // frame can raise events.
    void Attach(TRahmen& frame)
    {
        frame.SetOnDown([this](QObject*) { events.push_back("down"); });
        frame.SetOnUp([this](QObject*) { events.push_back("up"); });
        frame.SetOnClick([this](QObject*) { events.push_back("click"); });
    }
};

class RahmenButton : public ::testing::TestWithParam<Qt::MouseButton> {};

// Mode 1 is checked only between press and release. The pressed look swaps the colours of the
// outer bevel, sampled midway along the top (row 1), bottom (row 98) and left (column 1), just
// inside the border. No PaintNow is needed between the event and the check. On release, "up" comes
// before "click".
TEST_P(RahmenButton, PushButtonShowsPressedLookWhileDown)
{
    TestFrame frame;
    EventLog log;
    log.Attach(frame);
    frame.SetBtnMode(1);
    frame.PaintNow();
    // Button border at row 0, outer bevel rows 1 and 2.
    EXPECT_EQ(PixelAt(frame, 100, 1), kHighlight);
    SendMousePress(&frame, GetParam());
    EXPECT_TRUE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 1), kShadow);
    EXPECT_EQ(PixelAt(frame, 100, 98), kHighlight);
    EXPECT_EQ(PixelAt(frame, 1, 50), kShadow);
    EXPECT_EQ(log.events, std::vector<std::string>{"down"});
    SendMouseRelease(&frame, GetParam());
    EXPECT_FALSE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 1), kHighlight);
    EXPECT_EQ(PixelAt(frame, 100, 98), kShadow);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "up", "click"}));
}

// In mode 2 the state changes on the press alone. The first press raises "down" and the release
// only "click"; the second press raises "up", and its release "click" again. So "up" here means
// switched off, not that the mouse button was let go.
TEST_P(RahmenButton, ToggleFlipsOnEachPress)
{
    TestFrame frame;
    EventLog log;
    log.Attach(frame);
    frame.SetBtnMode(2);
    frame.PaintNow();
    SendMousePress(&frame, GetParam());
    EXPECT_TRUE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 1), kShadow);
    SendMouseRelease(&frame, GetParam());
    EXPECT_TRUE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 1), kShadow);
    SendClick(&frame, GetParam());
    EXPECT_FALSE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 1), kHighlight);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "click", "up", "click"}));
}

// The same expectations hold for the left, right and middle button, so the frame must not filter
// on the button.
INSTANTIATE_TEST_SUITE_P(AnyButton, RahmenButton,
                         ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton));

// Turning the look off removes only the drawing: row 0 is bevel instead of border, the inner area
// starts at 4 rather than 5, and a press leaves the pixels alone. The checked state and the three
// events work as before.
TEST(RahmenButtonLook, WithoutButtonLookEventsOnlyAndNoBorder)
{
    TestFrame frame;
    EventLog log;
    log.Attach(frame);
    frame.SetBtnMode(1);
    frame.SetBtnLook(false);
    frame.PaintNow();
    EXPECT_EQ(frame.PaintRect(), (TRect{4, 4, 196, 96}));
    EXPECT_EQ(PixelAt(frame, 100, 0), kHighlight);
    SendMousePress(&frame);
    EXPECT_TRUE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 0), kHighlight);
    SendMouseRelease(&frame);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "up", "click"}));
}

// Both bevels are raised, so their top rows start out in the same colour. After the press only the
// outer one is swapped; the inner one keeps its highlight.
TEST(RahmenButtonLook, PressChangesOnlyTheOuterBevel)
{
    TestFrame frame;
    frame.SetBevelIn(bvRaised);
    frame.SetBtnMode(2);
    frame.PaintNow();
    // Border row 0, outer bevel 1-2, band 3-4, inner bevel 5-6.
    ASSERT_EQ(PixelAt(frame, 100, 5), kHighlight);
    SendMousePress(&frame);
    EXPECT_EQ(PixelAt(frame, 100, 1), kShadow);
    EXPECT_EQ(PixelAt(frame, 100, 5), kHighlight);
}

// An outer bevel of bvNone takes no room, so the band moves up next to the border. The inner bevel
// then takes over the pressed look, and the band keeps its colour.
TEST(RahmenButtonLook, InnerBevelShowsThePressWhenThereIsNoOuterBevel)
{
    TestFrame frame;
    frame.SetBevelOut(bvNone);
    frame.SetBevelIn(bvRaised);
    frame.SetBtnMode(1);
    frame.PaintNow();
    // Border row 0, band 1-2, inner bevel 3-4.
    ASSERT_EQ(PixelAt(frame, 100, 3), kHighlight);
    SendMousePress(&frame);
    EXPECT_EQ(PixelAt(frame, 100, 3), kShadow);
    EXPECT_EQ(PixelAt(frame, 100, 1), kFace);
}

// The press draws the pressed look onto the image; a full paint does not derive it from the
// checked state. After PaintNow the bevel is raised again while FrameChecked stays true, so pixels
// don't tell whether the frame is checked.
TEST(RahmenButtonLook, RepaintShowsTheReleasedLookWhileChecked)
{
    TestFrame frame;
    frame.SetBtnMode(2);
    frame.PaintNow();
    SendMousePress(&frame);
    ASSERT_EQ(PixelAt(frame, 100, 1), kShadow);
    frame.PaintNow();
    EXPECT_TRUE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 1), kHighlight);
}

// The button mode is left at its initial value: a press neither checks the frame nor raises "down"
// or "up", but the click still arrives, from the right button too. Row 0 is bevel, as no border is
// drawn.
TEST(RahmenButtonLook, NoButtonModeRaisesOnlyClick)
{
    TestFrame frame;
    EventLog log;
    log.Attach(frame);
    frame.PaintNow();
    SendClick(&frame, Qt::RightButton);
    EXPECT_FALSE(frame.FrameChecked());
    EXPECT_EQ(PixelAt(frame, 100, 0), kHighlight);
    EXPECT_EQ(log.events, std::vector<std::string>{"click"});
}

} // namespace
