// LED check control: pixel layout of the worked examples, colours, blinking
// and flashing on driven ticks, check modes and the radio group.
#include "kit/Tasten.h"

#include "tests/kit/KitFixture.h"

#include <QFont>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the LED control by painting it and reading single pixels back, so positions and colours
// compare as numbers. A test typically styles a control, paints it once and then changes
// properties; whether a change shows without a second PaintNow is often the very point. Blinking
// and flashing run on a shared tick timer service that the fixture resets around a test, and
// RunTicks moves its time forward by hand. Mouse helpers drive the check modes, while an event log
// records the order of the callbacks.
const TColor kHighlight = Rgb(clBtnHighlight);
const TColor kShadow = Rgb(clBtnShadow);
const TColor kFace = Rgb(clBtnFace);

QFont Arial11()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

// Bounding box of the pixels of one colour inside a rectangle; empty when none.
TRect BoundsOf(const TCustomControl& control, TRect area, TColor color)
{
    // The box starts inside out, so the first hit sets all four edges and no hit leaves Left at or
    // beyond Right. The area {0, 0, 33, 22} without a hit gives {33, 22, 0, 0}.
    TRect box{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            if (PixelAt(control, x, y) != color)
                continue;
            box.Left = std::min(box.Left, x);
            box.Top = std::min(box.Top, y);
            // Right and Bottom lie one past the last hit, as in the other rectangles here: a
            // single pixel at (9, 23) gives {9, 23, 10, 24}.
            box.Right = std::max(box.Right, x + 1);
            box.Bottom = std::max(box.Bottom, y + 1);
        }
    }
    return box;
}

// Adds the comparison itself, so a match counts 1 and a miss 0. It is exact, which is why system
// colours are passed through Rgb first.
int CountOf(const TCustomControl& control, TRect area, TColor color)
{
    int count = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            count += PixelAt(control, x, y) == color;
    return count;
}

class LedTest : public ::testing::Test {
protected:
    // The reset before the test makes tick numbers count from a known start; the blink test
    // depends on its LED getting slot 0. The one afterwards keeps entries from reaching the next
    // test.
    void SetUp() override { ResetTickTimerServiceForTesting(); }
    void TearDown() override { ResetTickTimerServiceForTesting(); }

    // The CTS LED of a channel panel.
    static void MakeCtsStyle(TLedCheck& led)
    {
        // A size of 8 means a square LED area reaching 8 pixels from the centre, here (8, 22)-(24,
        // 38) round (16, 30).
        led.setFont(Arial11());
        led.SetBounds(0, 0, 33, 40);
        led.SetLedSize(8);
        led.SetCaptPos(orTop);
        led.SetLedBevel(bvRaised);
        led.SetCaption(QStringLiteral("CTS"));
        led.SetLedCol(clLime);
    }
    // The connection LED of a channel panel.
    static void MakeConnectionStyle(TLedCheck& led)
    {
        led.setFont(Arial11());
        // The size comes before the bounds, since a resize raises width and height to what the LED
        // needs: 24 for a size of 11, so 25 by 25 stands.
        led.SetLedSize(11);
        led.SetBounds(0, 0, 25, 25);
        led.SetCaptPos(orRight);
        led.SetLedBevel(bvLowered);
    }
};

TEST_F(LedTest, InitialValues)
{
    TLedCheck led(nullptr);
    EXPECT_EQ(led.Width(), 113);
    EXPECT_EQ(led.Height(), 17);
    EXPECT_EQ(led.CheckMode(), lcNone);
    EXPECT_EQ(led.BtnMode(), 0);
    EXPECT_FALSE(led.BtnLook());
    EXPECT_EQ(led.LedShape(), ledCircle);
    EXPECT_EQ(led.LedBevel(), bvRaised);
    EXPECT_EQ(led.LedCol(), clRed);
    EXPECT_EQ(led.LedSize(), 8);
    EXPECT_EQ(led.LedFlashTime(), 300);
    EXPECT_EQ(led.CaptPos(), orRight);
    EXPECT_EQ(led.BevelOut(), bvNone);
    EXPECT_EQ(led.BevelIn(), bvNone);
    EXPECT_EQ(led.BevWidth(), 0);
    EXPECT_EQ(led.BordWidth(), 0);
    EXPECT_EQ(led.ColBtnBord(), clBtnFace);
    EXPECT_EQ(led.ColBgnd(), clBtnFace);
    EXPECT_EQ(led.font().family(), QStringLiteral("Arial"));
    EXPECT_FALSE(led.Painted());
}

TEST_F(LedTest, CtsStyleLayoutAndPixels)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.SetColBgnd(clAqua); // shows what the LED area clears to face
    led.PaintNow();
    // The centre lies 8 + 2 pixels above the bottom edge, 40 - 10 = 30, and at 33 / 2 = 16 across.
    // The caption box ends 2 pixels above the LED area, at 22 - 2 = 20.
    EXPECT_EQ(led.LedX(), 16);
    EXPECT_EQ(led.LedY(), 30);
    EXPECT_EQ(led.LedRadius(), 6);
    EXPECT_EQ(led.CaptRect(), (TRect{2, 6, 31, 20}));
    // LED area (8, 22)-(24, 38) cleared to face.
    EXPECT_EQ(PixelAt(led, 8, 30), kFace);
    EXPECT_EQ(PixelAt(led, 23, 30), kFace);
    EXPECT_EQ(PixelAt(led, 16, 22), kFace);
    EXPECT_EQ(PixelAt(led, 7, 30), Rgb(clAqua));
    EXPECT_EQ(PixelAt(led, 24, 30), Rgb(clAqua));
    EXPECT_EQ(PixelAt(led, 16, 38), Rgb(clAqua));
    // One-pixel ring on (9, 23)-(23, 37): upper-left highlight, lower-right shadow.
    const TRect area{8, 22, 24, 38};
    // Together the two colours must span the ring: area edge 8 plus 1 gives 9, and 24 less 1 gives
    // 23. One colour covers just its own half, so two edges are taken from either.
    const TRect upper = BoundsOf(led, area, kHighlight);
    const TRect lower = BoundsOf(led, area, kShadow);
    EXPECT_EQ(upper.Left, 9);
    EXPECT_EQ(upper.Top, 23);
    EXPECT_EQ(lower.Right, 23);
    EXPECT_EQ(lower.Bottom, 37);
    EXPECT_EQ(PixelAt(led, 9, 30), kHighlight);
    EXPECT_EQ(PixelAt(led, 16, 23), kHighlight);
    EXPECT_EQ(PixelAt(led, 22, 30), kShadow);
    EXPECT_EQ(PixelAt(led, 16, 36), kShadow);
    // Body (10, 24)-(22, 36): black outline, dark fill.
    EXPECT_EQ(BoundsOf(led, area, clBlack), (TRect{10, 24, 22, 36}));
    EXPECT_EQ(PixelAt(led, 10, 30), clBlack);
    EXPECT_EQ(PixelAt(led, 21, 30), clBlack);
    EXPECT_EQ(PixelAt(led, 16, 30), 0x006000u);
    EXPECT_EQ(BoundsOf(led, area, 0x006000u), (TRect{11, 25, 21, 35}));
    // No PaintNow follows: SetChecked itself has to redraw the LED, and the count of zero shows
    // that no dark pixel is left.
    led.SetChecked(true);
    EXPECT_EQ(PixelAt(led, 16, 30), 0x00FF00u);
    EXPECT_EQ(CountOf(led, area, 0x006000u), 0);
}

TEST_F(LedTest, CtsStyleCaptionIsWrittenClippedToTheInnerBox)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.PaintNow();
    const TRect inner{3, 7, 30, 19};
    // The area stops at y = 22, above the LED, whose black outline would otherwise be taken for
    // caption ink.
    const TRect text = BoundsOf(led, {0, 0, 33, 22}, clBlack);
    // Needed before the limits below, since the inside-out box of a caption without ink, {33, 22,
    // 0, 0}, would satisfy all four.
    ASSERT_GT(CountOf(led, inner, clBlack), 0);
    // Clipped to the inner box although the cell starts at y = 5.
    EXPECT_GE(text.Left, inner.Left);
    EXPECT_GE(text.Top, inner.Top);
    EXPECT_LE(text.Right, inner.Right);
    EXPECT_LE(text.Bottom, inner.Bottom);
    // Centred: the ink's left and right margins differ by little.
    EXPECT_LE(std::abs((text.Left - inner.Left) - (inner.Right - text.Right)), 3);
    // No frame: the box outline stays in the background colour.
    EXPECT_EQ(CountOf(led, {2, 6, 31, 7}, kFace), 29);
}

TEST_F(LedTest, ConnectionStyleLayoutAndPixels)
{
    TLedCheck led(nullptr);
    MakeConnectionStyle(led);
    led.SetColBgnd(clAqua);
    led.PaintNow();
    // With the caption on the right the LED is placed from the left edge: 2 + 11 = 13 across, and
    // 25 / 2 = 12 down in whole numbers. The radius of 8 leaves 3 of the 11 pixels for the
    // two-pixel ring and a gap of one.
    EXPECT_EQ(led.LedX(), 13);
    EXPECT_EQ(led.LedY(), 12);
    EXPECT_EQ(led.LedRadius(), 8);
    const TRect area{2, 1, 24, 23};
    EXPECT_EQ(PixelAt(led, 2, 12), kFace);
    EXPECT_EQ(PixelAt(led, 1, 12), Rgb(clAqua));
    // Two-pixel ring on (3, 2)-(23, 22): upper-left shadow, lower-right highlight.
    for (const int x : {3, 4})
        EXPECT_EQ(PixelAt(led, x, 12), kShadow) << x;
    for (const int y : {2, 3})
        EXPECT_EQ(PixelAt(led, 13, y), kShadow) << y;
    for (const int x : {21, 22})
        EXPECT_EQ(PixelAt(led, x, 12), kHighlight) << x;
    for (const int y : {20, 21})
        EXPECT_EQ(PixelAt(led, 13, y), kHighlight) << y;
    EXPECT_EQ(BoundsOf(led, area, kShadow).Left, 3);
    EXPECT_EQ(BoundsOf(led, area, kShadow).Top, 2);
    EXPECT_EQ(BoundsOf(led, area, kHighlight).Right, 23);
    EXPECT_EQ(BoundsOf(led, area, kHighlight).Bottom, 22);
    // Body (5, 4)-(21, 20), dark red.
    EXPECT_EQ(BoundsOf(led, area, clBlack), (TRect{5, 4, 21, 20}));
    EXPECT_EQ(PixelAt(led, 13, 12), 0x000060u);
}

struct LayoutCase {
    TOrientType captPos;
    int width;
    int height;
    bool captFrame;
    bool bevelled; // raised outer bevel of 2 and a band of 1
    int ledX;
    int ledY;
    TRect captRect;
};

class LedLayout : public LedTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LedLayout, CaptionBoxAndCentreFollowTheCaptionSide)
{
    const LayoutCase c = GetParam();
    TLedCheck led(nullptr);
    led.setFont(Arial11());
    led.SetBounds(0, 0, c.width, c.height);
    led.SetCaptPos(c.captPos);
    led.SetCaption(QStringLiteral("Cap"));
    led.SetCaptFrame(c.captFrame);
    if (c.bevelled) {
        led.SetBevelOut(bvRaised);
        led.SetBevWidth(2);
        led.SetBordWidth(1);
    }
    led.PaintNow();
    EXPECT_EQ(led.LedX(), c.ledX);
    EXPECT_EQ(led.LedY(), c.ledY);
    EXPECT_EQ(led.CaptRect(), c.captRect);
    EXPECT_EQ(led.LedRect(), (TRect{c.ledX - 8, c.ledY - 8, c.ledX + 8, c.ledY + 8}));
}

// First row: the centre is at 2 + 8 = 10 and 30 / 2 = 15; the caption box starts 2 pixels after
// the LED area, at 18 + 2 = 20, and is 14 high, centred at (30 - 14) / 2 = 8. A caption frame
// makes it 16 high, from 7 to 23. With the caption on the left the LED sits at 113 - 10 = 103. The
// bevelled row moves the centre and both ends of the box inwards by 2 + 1 = 3, while the vertical
// values stay, as they are centred.
INSTANTIATE_TEST_SUITE_P(
    Table, LedLayout,
    ::testing::Values(LayoutCase{orRight, 113, 30, false, false, 10, 15, {20, 8, 111, 22}},
                      LayoutCase{orRight, 113, 18, false, false, 10, 9, {20, 2, 111, 16}}, // box too low: full height
                      LayoutCase{orRight, 113, 30, true, false, 10, 15, {20, 7, 111, 23}},
                      LayoutCase{orLeft, 113, 30, false, false, 103, 15, {2, 8, 93, 22}},
                      LayoutCase{orBottom, 40, 50, false, false, 20, 10, {2, 20, 38, 34}},
                      LayoutCase{orTop, 40, 50, false, false, 20, 40, {2, 16, 38, 30}},
                      LayoutCase{orRight, 113, 30, false, true, 13, 15, {23, 8, 108, 22}}));

TEST_F(LedTest, SideCaptionsAreWrittenTowardsTheLed)
{
    for (const TOrientType side : {orLeft, orRight}) {
        TLedCheck led(nullptr);
        led.setFont(Arial11());
        led.SetBounds(0, 0, 113, 30);
        led.SetCaptPos(side);
        led.SetCaption(QStringLiteral("ll"));
        led.PaintNow();
        const TRect inner = led.CaptRect().Shrunk(1);
        const TRect ink = BoundsOf(led, inner, clBlack);
        ASSERT_LT(ink.Left, ink.Right) << side;
        if (side == orRight)
            EXPECT_LE(ink.Left - inner.Left, 4);
        else
            EXPECT_LE(inner.Right - ink.Right, 4);
    }
}

struct MinimumCase {
    TBevelCut bevelOut;
    TBevelCut bevelIn;
    int bevWidth;
    int minimum;
};

class LedMinimumSize : public LedTest, public ::testing::WithParamInterface<MinimumCase> {};

TEST_P(LedMinimumSize, ResizeKeepsRoomForTheLed)
{
    const auto [bevelOut, bevelIn, bevWidth, minimum] = GetParam();
    TLedCheck led(nullptr);
    led.SetLedSize(11);
    led.SetBevelOut(bevelOut);
    led.SetBevelIn(bevelIn);
    led.SetBevWidth(bevWidth);
    led.SetBordWidth(5); // not counted
    // Width and height are limited separately: 10 by 60 must raise just the width, 50 by 3 just
    // the height.
    led.SetBounds(0, 0, 10, 60);
    EXPECT_EQ(led.Width(), minimum);
    EXPECT_EQ(led.Height(), 60);
    led.SetBounds(0, 0, 50, 3);
    EXPECT_EQ(led.Width(), 50);
    EXPECT_EQ(led.Height(), minimum);
}

// The minimum is 2 * 11 + 2 = 24 without bevels, and a bevel other than bvNone adds its width on
// both sides: one of 2 gives 28, two give 32, and bvSpace counts too, 24 + 2 * 3 = 30.
INSTANTIATE_TEST_SUITE_P(Table, LedMinimumSize,
                         ::testing::Values(MinimumCase{bvNone, bvNone, 2, 24}, MinimumCase{bvRaised, bvNone, 2, 28},
                                           MinimumCase{bvRaised, bvLowered, 2, 32},
                                           MinimumCase{bvNone, bvSpace, 3, 30}));

struct ColourCase {
    TColor ledCol;
    TColor lit;
    TColor dark;
};

class LedColours : public LedTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(LedColours, LitDarkAndDisabled)
{
    const auto [ledCol, lit, dark] = GetParam();
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    // The one paint of this test; the colours after it must be drawn by the setters themselves.
    led.PaintNow();
    led.SetLedCol(ledCol);
    EXPECT_EQ(PixelAt(led, 16, 30), dark);
    led.SetChecked(true);
    EXPECT_EQ(PixelAt(led, 16, 30), lit);
    led.SetEnabled(false); // drawn at once, no repaint
    EXPECT_FALSE(led.Invalidated());
    EXPECT_EQ(PixelAt(led, 16, 30), 0x969696u);
    // The check changes unseen under the grey; the dark pixel after enabling shows that it was
    // stored.
    led.SetChecked(false);
    EXPECT_EQ(PixelAt(led, 16, 30), 0x969696u);
    led.SetEnabled(true);
    EXPECT_EQ(PixelAt(led, 16, 30), dark);
}

// Red is the lowest byte. The dark values equal the colour with its bytes masked by 0x60: 0x56
// gives 0x40, 0x34 gives 0x20 and 0x12 gives 0x00, hence 0x002040 for 0x123456.
INSTANTIATE_TEST_SUITE_P(Table, LedColours,
                         ::testing::Values(ColourCase{clRed, 0x0000FF, 0x000060}, ColourCase{clLime, 0x00FF00, 0x006000},
                                           ColourCase{0x123456, 0x123456, 0x002040},
                                           ColourCase{clWhite, 0xFFFFFF, 0x606060}));

TEST_F(LedTest, DisabledCaptionIsGrey)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.PaintNow();
    const TRect inner{3, 7, 30, 19};
    ASSERT_GT(CountOf(led, inner, clBlack), 0);
    led.SetEnabled(false);
    EXPECT_EQ(CountOf(led, inner, clBlack), 0);
    EXPECT_GT(CountOf(led, inner, Rgb(clGray)), 0);
}

TEST_F(LedTest, CaptionColoursFollowTheShownText)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.SetCaptionCol(clRed);
    led.SetCaptionCol1(clBlue);
    led.PaintNow();
    const TRect inner{3, 7, 30, 19};
    // Counted in the inner caption box, which ends above the LED, so the LED's own colour can't
    // disturb the result.
    const auto red = [&] { return CountOf(led, inner, Rgb(clRed)); };
    const auto blue = [&] { return CountOf(led, inner, Rgb(clBlue)); };
    EXPECT_GT(red(), 0);
    led.SetChecked(true); // Caption1 empty: Caption in CaptionCol
    EXPECT_GT(red(), 0);
    EXPECT_EQ(blue(), 0);
    led.SetCaption1(QStringLiteral("ON"));
    led.PaintNow();
    EXPECT_GT(blue(), 0);
    EXPECT_EQ(red(), 0);
    led.SetChecked(false);
    EXPECT_GT(red(), 0);
    EXPECT_EQ(blue(), 0);
}

TEST_F(LedTest, CaptionFrameSwitchesExcludeEachOther)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.SetCaptFrmCol(clBlue);
    led.SetCaptFrame(true);
    // Turning one switch on turns the other off, here and in the opposite direction further down.
    // The automatic frame shows just while the LED is checked, and it appears and vanishes without
    // a repaint.
    led.SetCaptAutoFrm(true);
    EXPECT_FALSE(led.CaptFrame());
    led.PaintNow();
    const TColor corner = Rgb(clBlue);
    const int left = led.CaptRect().Left;
    const int top = led.CaptRect().Top;
    EXPECT_NE(PixelAt(led, left, top), corner);
    led.SetChecked(true);
    EXPECT_EQ(PixelAt(led, left, top), corner);
    led.SetChecked(false);
    EXPECT_NE(PixelAt(led, left, top), corner);
    led.SetCaptFrame(true);
    EXPECT_FALSE(led.CaptAutoFrm());
    led.PaintNow();
    EXPECT_EQ(PixelAt(led, left, top), corner);
}

struct StoreCase {
    const char* property;
    int value;
    int stored;
};

class LedStore : public LedTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(LedStore, ClampsAfterTheCompare)
{
    const auto [property, value, stored] = GetParam();
    TLedCheck led(nullptr);
    const std::string name = property;
    if (name == "LedSize") {
        led.SetLedSize(value);
        EXPECT_EQ(led.LedSize(), stored);
    } else if (name == "LedFlashTime") {
        led.SetLedFlashTime(value);
        EXPECT_EQ(led.LedFlashTime(), stored);
    } else {
        led.SetGroupIndex(value);
        EXPECT_EQ(led.GroupIndex(), stored);
    }
}

// The rows show LedSize held between 6 and 30, LedFlashTime at no less than 100 and GroupIndex at
// no less than 0; values inside pass unchanged.
INSTANTIATE_TEST_SUITE_P(Table, LedStore,
                         ::testing::Values(StoreCase{"LedSize", 3, 6}, StoreCase{"LedSize", 40, 30},
                                           StoreCase{"LedSize", 17, 17}, StoreCase{"LedFlashTime", 50, 100},
                                           StoreCase{"LedFlashTime", 700, 700}, StoreCase{"GroupIndex", -1, 0},
                                           StoreCase{"GroupIndex", 4, 4}));

TEST_F(LedTest, LayoutChangesInvalidateElementChangesDrawAtOnce)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.PaintNow();
    led.SetLedCol(clRed);
    led.SetChecked(true);
    led.SetCaptionCol(clBlue);
    EXPECT_FALSE(led.Invalidated());
    EXPECT_EQ(PixelAt(led, 16, 30), Rgb(clRed));
    led.SetLedSize(30);
    EXPECT_TRUE(led.Invalidated());
    led.PaintNow();
    // The setter compares the raw argument with the stored size before limiting it, so a value
    // that ends as the same 30 still invalidates.
    led.SetLedSize(40); // 40 differs from the stored 30
    EXPECT_TRUE(led.Invalidated());
}

TEST_F(LedTest, RepaintEventFollowsEveryPaint)
{
    TLedCheck led(nullptr);
    std::vector<QObject*> senders;
    led.SetOnRepaint([&](QObject* sender) { senders.push_back(sender); });
    led.SetChecked(true); // no paint yet
    EXPECT_TRUE(senders.empty());
    led.PaintNow();
    led.SetLedCol(clLime); // drawn directly, no paint
    led.PaintNow();
    EXPECT_EQ(senders, (std::vector<QObject*>{&led, &led}));
}

TEST_F(LedTest, NothingIsDrawnBeforeTheFirstPaint)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.SetChecked(true);
    led.SetLedFlash(true);
    led.SetLedCol(clRed);
    EXPECT_FALSE(led.Painted());
    EXPECT_TRUE(led.Image().isNull());
    // With the flash off again, the lit red after the first paint comes from the stored check and
    // colour.
    led.SetLedFlash(false);
    led.PaintNow();
    EXPECT_TRUE(led.Painted());
    EXPECT_EQ(PixelAt(led, 16, 30), Rgb(clRed));
}

TEST_F(LedTest, BlinkAlternatesOnlyWhileChecked)
{
    TLedCheck led(nullptr); // first blink entry: slot 0, called in ticks 7, 14, 21
    MakeCtsStyle(led);
    led.PaintNow();
    led.SetLedBlink(true);
    const auto lit = [&] { return PixelAt(led, 16, 30) == 0x00FF00u; };
    std::vector<bool> unchecked;
    for (int tick = 1; tick <= 14; ++tick) {
        RunTicks(1);
        unchecked.push_back(lit());
    }
    EXPECT_EQ(std::count(unchecked.begin(), unchecked.end(), true), 0);
    led.SetChecked(true);
    std::vector<bool> checked;
    for (int tick = 15; tick <= 35; ++tick) {
        RunTicks(1);
        checked.push_back(lit());
    }
    // Lit from the check; dark from tick 28 (phase false); lit again at 35.
    std::vector<bool> expected(21, true);
    // Entry 0 stands for tick 15, so ticks 28 to 34 are entries 13 to 19, and entry 20 is tick 35,
    // when the LED is lit again.
    for (int tick = 28; tick <= 34; ++tick)
        expected[static_cast<std::size_t>(tick - 15)] = false;
    EXPECT_EQ(checked, expected);
    // Tick 42 brings the next dark phase, so that switching blinking off has to light the still
    // checked LED itself.
    RunTicks(7);
    ASSERT_FALSE(lit());
    led.SetLedBlink(false);
    EXPECT_TRUE(lit());
}

TEST_F(LedTest, FlashGoesDarkNineTicksLaterAndRestartsWhenSetAgain)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.SetLedFlashTime(500);
    led.PaintNow();
    const auto lit = [&] { return PixelAt(led, 16, 30) == 0x00FF00u; };
    led.SetLedFlash(true);
    EXPECT_TRUE(lit());
    RunTicks(8);
    EXPECT_TRUE(lit());
    RunTicks(1);
    EXPECT_FALSE(lit());
    led.SetLedFlash(true);
    RunTicks(5);
    // Setting true again is not ignored as an unchanged value but starts the wait anew: the LED is
    // still lit 5 + 8 = 13 ticks after the first call and goes dark at 14.
    led.SetLedFlash(true);
    RunTicks(8);
    EXPECT_TRUE(lit());
    RunTicks(1);
    EXPECT_FALSE(lit());
    EXPECT_TRUE(led.LedFlash());
}

TEST_F(LedTest, FlashOffDarkensACheckedLedUntilTheNextPaint)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.PaintNow();
    led.SetChecked(true);
    // Switching the flash off draws the dark LED without regard to the check, while a full paint
    // goes by the check again.
    led.SetLedFlash(false);
    EXPECT_EQ(PixelAt(led, 16, 30), 0x006000u);
    led.PaintNow();
    EXPECT_EQ(PixelAt(led, 16, 30), 0x00FF00u);
}

TEST_F(LedTest, FlashTimeBeyondSixteenBitsWaitsTheLongestTime)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    // Cut to sixteen bits this would be 500, and the LED would go dark after 9 ticks as in the
    // flash test above; instead the wait lasts 1181 ticks.
    led.SetLedFlashTime(65536 + 500);
    led.PaintNow();
    led.SetLedFlash(true);
    RunTicks(1180);
    EXPECT_EQ(PixelAt(led, 16, 30), 0x00FF00u);
    RunTicks(1);
    EXPECT_EQ(PixelAt(led, 16, 30), 0x006000u);
}

TEST_F(LedTest, DestroyRemovesBothTimerEntries)
{
    auto led = std::make_unique<TLedCheck>(nullptr);
    const int blink = led->BlinkId();
    const int flash = led->FlashId();
    EXPECT_NE(FindTickTimer(blink), -1);
    EXPECT_NE(FindTickTimer(flash), -1);
    led.reset();
    EXPECT_EQ(FindTickTimer(blink), -1);
    EXPECT_EQ(FindTickTimer(flash), -1);
    // Covers two blink periods of 7 ticks; an entry left behind would now call into the destroyed
    // LED.
    RunTicks(14);
}

// Collects callbacks as text in the order they arrive. The handlers hold a pointer to the log, so
// it must stay where it is while an attached LED can raise events. Several LEDs may share one log
// and are told apart by name.
struct EventLog {
    std::vector<std::string> events;
    void Attach(TLedCheck& led, const std::string& name)
    {
        led.SetOnDown([this, name](QObject*) { events.push_back(name + " down"); });
        led.SetOnUp([this, name](QObject*) { events.push_back(name + " up"); });
        led.SetOnClick([this, name](QObject*) { events.push_back(name + " click"); });
    }
};

TEST_F(LedTest, IndicatorRaisesClickAndKeepsItsLook)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.PaintNow();
    EventLog log;
    log.Attach(led, "a");
    SendMousePress(&led);
    EXPECT_EQ(PixelAt(led, 16, 30), 0x006000u);
    SendMouseRelease(&led);
    // The right button raises a click too. In this mode neither press nor release raises down or
    // up.
    SendClick(&led, Qt::RightButton);
    EXPECT_FALSE(led.Checked());
    EXPECT_EQ(PixelAt(led, 16, 30), 0x006000u);
    EXPECT_EQ(log.events, (std::vector<std::string>{"a click", "a click"}));
}

TEST_F(LedTest, PushButtonIsLitWhileHeldDown)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.SetCheckMode(lcButton);
    EXPECT_EQ(led.BtnMode(), 1);
    led.PaintNow();
    EventLog log;
    log.Attach(led, "a");
    SendMousePress(&led);
    EXPECT_TRUE(led.Checked());
    EXPECT_EQ(PixelAt(led, 16, 30), 0x00FF00u);
    SendMouseRelease(&led);
    EXPECT_FALSE(led.Checked());
    EXPECT_EQ(PixelAt(led, 16, 30), 0x006000u);
    EXPECT_EQ(log.events, (std::vector<std::string>{"a down", "a up", "a click"}));
}

TEST_F(LedTest, CheckBoxTogglesOnEachPress)
{
    TLedCheck led(nullptr);
    MakeCtsStyle(led);
    led.SetCheckMode(lcCheckBox);
    led.PaintNow();
    EventLog log;
    log.Attach(led, "a");
    SendClick(&led);
    EXPECT_TRUE(led.Checked());
    EXPECT_EQ(PixelAt(led, 16, 30), 0x00FF00u);
    SendClick(&led);
    EXPECT_FALSE(led.Checked());
    EXPECT_EQ(PixelAt(led, 16, 30), 0x006000u);
    // down and up tell the new state here, not the mouse movement: the press that sets the check
    // raises down, the one that clears it raises up, and a click follows either way.
    EXPECT_EQ(log.events, (std::vector<std::string>{"a down", "a click", "a up", "a click"}));
}

// Two members share a parent, and a third has the same group index under another one, which shows
// that a group ends at its parent. The parents own the LEDs, so the plain pointers are valid until
// TearDown.
class RadioGroup : public LedTest {
protected:
    void SetUp() override
    {
        LedTest::SetUp();
        panel_ = std::make_unique<QWidget>();
        other_ = std::make_unique<QWidget>();
        a = Make(panel_.get(), "a");
        b = Make(panel_.get(), "b");
        c = Make(other_.get(), "c");
    }
    void TearDown() override
    {
        // Deleting the parents deletes their LEDs, which remove their timer entries; this comes
        // before the base class resets the timer service.
        panel_.reset();
        other_.reset();
        LedTest::TearDown();
    }
    TLedCheck* Make(QWidget* parent, const std::string& name)
    {
        auto* led = new TLedCheck(parent);
        led->SetCheckMode(lcRadioBtn);
        led->SetGroupIndex(1);
        // Painted once, so that the pixel checks have an image to read and later changes draw
        // directly.
        led->PaintNow();
        log.Attach(*led, name);
        return led;
    }

    std::unique_ptr<QWidget> panel_;
    std::unique_ptr<QWidget> other_;
    EventLog log;
    TLedCheck* a = nullptr;
    TLedCheck* b = nullptr;
    TLedCheck* c = nullptr;
};

TEST_F(RadioGroup, PressingTheUnsetMemberClearsTheOtherSilently)
{
    b->SetChecked(true);
    c->SetChecked(true);
    log.events.clear();
    SendClick(a);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(c->Checked()); // another parent
    // b loses its check without an up event.
    EXPECT_EQ(log.events, (std::vector<std::string>{"a down", "a click"}));
    // b shows dark at once.
    EXPECT_EQ(PixelAt(*b, b->LedX(), b->LedY()), 0x000060u);
}

TEST_F(RadioGroup, PressingTheSetMemberChangesNothing)
{
    a->SetChecked(true);
    log.events.clear();
    SendMousePress(a);
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(PixelAt(*a, a->LedX(), a->LedY()), 0x0000FFu);
    SendMouseRelease(a);
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(log.events, std::vector<std::string>{"a click"});
}

TEST_F(RadioGroup, SettingCheckedFromCodeClearsTheGroup)
{
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    // b keeps its check on the move to group 2, and setting a no longer clears it.
    b->SetGroupIndex(2); // other group: both may be set
    a->SetChecked(true);
    EXPECT_TRUE(b->Checked());
}

TEST_F(RadioGroup, GroupIndexZeroTogglesLikeACheckBox)
{
    // Group 0 stands for no group: b stays set, and a second click clears a, which a member of a
    // real group would not allow.
    a->SetGroupIndex(0);
    b->SetChecked(true);
    SendClick(a);
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(b->Checked());
    SendClick(a);
    EXPECT_FALSE(a->Checked());
}

} // namespace
