/*
 * Draws a frame as nested bands and gives it optional button behaviour. Paint and DrawState both
 * start with the full control in paintRect_, and each band is drawn along its edge before the
 * rectangle shrinks by the band's width. Paint goes through all bands and fills what is left,
 * while DrawState draws a single bevel for the pressed or released look. The mouse methods change
 * the down state through DrawState first and raise their events afterwards.
 */
#include "kit/Rahmen.h"

#include "kit/PropertyChange.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int kMaxBandWidth = 5;

// Top-left and bottom-right colours of a bevel; lowered and space alike.
std::pair<TColor, TColor> BevelColors(TBevelCut bevel)
{
    if (bevel == bvRaised)
        return {clBtnHighlight, clBtnShadow};
    return {clBtnShadow, clBtnHighlight};
}

} // namespace

TRahmen::TRahmen(QWidget* parent) : TCustomControl(parent)
{
    resize(200, 100);
    QFont arial;
    arial.setFamily(QStringLiteral("Arial"));
    setFont(arial);
}

TRahmen::~TRahmen() = default;

void TRahmen::SetBevelIn(TBevelCut value)
{
    if (ChangeProperty(bevelIn_, value))
        Invalidate();
}

void TRahmen::SetBevelOut(TBevelCut value)
{
    if (ChangeProperty(bevelOut_, value))
        Invalidate();
}

void TRahmen::SetBevWidth(int value)
{
    if (value == bevWidth_)
        return;
    // With 5 stored, passing 9 differs from it, stores 5 again and still repaints; a negative
    // value becomes 0.
    bevWidth_ = std::clamp(value, 0, kMaxBandWidth);
    Invalidate();
}

void TRahmen::SetBordWidth(int value)
{
    if (value == bordWidth_)
        return;
    bordWidth_ = std::clamp(value, 0, kMaxBandWidth);
    Invalidate();
}

void TRahmen::SetBordRight(bool value)
{
    if (ChangeProperty(bordRight_, value))
        Invalidate();
}

void TRahmen::SetBordLeft(bool value)
{
    if (ChangeProperty(bordLeft_, value))
        Invalidate();
}

void TRahmen::SetBordTop(bool value)
{
    if (ChangeProperty(bordTop_, value))
        Invalidate();
}

void TRahmen::SetBordBottom(bool value)
{
    if (ChangeProperty(bordBottom_, value))
        Invalidate();
}

void TRahmen::SetColBgnd(TColor value)
{
    if (ChangeProperty(colBgnd_, value))
        Invalidate();
}

void TRahmen::SetColBtnBord(TColor value)
{
    if (ChangeProperty(colBtnBord_, value))
        Invalidate();
}

void TRahmen::SetFramed(bool value)
{
    if (ChangeProperty(framed_, value))
        Invalidate();
}

void TRahmen::SetBtnMode(std::uint8_t mode)
{
    if (ChangeProperty(btnMode_, mode))
        Invalidate();
}

// The border takes one pixel on each side, so Paint and DrawState must both ask here or their
// bevels would not line up.
bool TRahmen::HasButtonBorder() const
{
    return (btnMode_ != 0 && btnLook_) || framed_;
}

// The clear pen keeps the filled polygons of DrawBevel free of outlines.
void TRahmen::ApplyFrameCanvas()
{
    auto& canvas = Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Style = psClear;
    canvas.Pen.Width = 1;
}

// Pushes each open side out by the width of the coming band, so that its strip falls outside and
// the later shrink brings the side back. With an open left side at 0 and width 2, Left goes to -2
// and returns to 0.
void TRahmen::ExtendOpenSides(int amount)
{
    if (!bordRight_)
        paintRect_.Right += amount;
    if (!bordLeft_)
        paintRect_.Left -= amount;
    if (!bordTop_)
        paintRect_.Top -= amount;
    if (!bordBottom_)
        paintRect_.Bottom += amount;
}

void TRahmen::DrawBevel(int width, TColor topLeft, TColor bottomRight)
{
    // The binding goes by position and needs TRect to declare its fields as left, top, right,
    // bottom.
    const auto [l, t, r, b] = paintRect_;
    const int w = width;
    auto& canvas = Canvas();
    // Both L shapes meet on the diagonals at top right and bottom left. For 200 x 100 and width 2
    // the inner corners are (2,2), (198,2), (198,98) and (2,98).
    const std::array<TPoint, 6> upper{{{l, t}, {r, t}, {r - w, t + w}, {l + w, t + w}, {l + w, b - w}, {l, b}}};
    canvas.Brush.Color = topLeft;
    canvas.Polygon(upper);
    const std::array<TPoint, 6> lower{{{r, b}, {r, t}, {r - w, t + w}, {r - w, b - w}, {l + w, b - w}, {l, b}}};
    canvas.Brush.Color = bottomRight;
    canvas.Polygon(lower);
}

void TRahmen::Paint()
{
    paintRect_ = {0, 0, Width(), Height()};
    ApplyFrameCanvas();
    auto& canvas = Canvas();
    if (HasButtonBorder()) {
        canvas.Pen.Style = psSolid;
        canvas.Pen.Color = colBtnBord_;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(paintRect_);
        // Takes back the solid pen and clear brush of the border, which would outline the bevels
        // and leave them unfilled.
        ApplyFrameCanvas();
        paintRect_ = paintRect_.Shrunk(1);
    }
    const auto band = [this](TBevelCut bevel, int width) {
        if (bevel == bvNone)
            return;
        ExtendOpenSides(width);
        const auto [topLeft, bottomRight] = BevelColors(bevel);
        DrawBevel(width, topLeft, bottomRight);
        paintRect_ = paintRect_.Shrunk(width);
    };
    // With the initial values at 200 x 100, the outer bevel leaves 2,2 to 198,98 and the border
    // band 4,4 to 196,96 for the fill.
    band(bevelOut_, bevWidth_);
    if (bordWidth_ > 0) {
        ExtendOpenSides(bordWidth_);
        DrawBevel(bordWidth_, clBtnFace, clBtnFace);
        paintRect_ = paintRect_.Shrunk(bordWidth_);
    }
    band(bevelIn_, bevWidth_);
    canvas.Brush.Color = colBgnd_;
    canvas.FillRect(paintRect_);
}

// Uses the outer bevel if there is one, else the inner one; with neither, only the down state is
// stored. paintRect_ is left at the edge of that bevel until the next Paint.
void TRahmen::DrawState(bool pressed)
{
    paintRect_ = {0, 0, Width(), Height()};
    checked_ = pressed;
    ApplyFrameCanvas();
    if (HasButtonBorder())
        paintRect_ = paintRect_.Shrunk(1);
    const bool pressedLook = pressed && btnLook_;
    const auto look = [pressedLook](TBevelCut bevel) {
        auto colors = BevelColors(bevel);
        // Swapping makes a raised bevel look lowered and a lowered one raised.
        if (pressedLook)
            std::swap(colors.first, colors.second);
        return colors;
    };
    if (bevelOut_ != bvNone) {
        ExtendOpenSides(bevWidth_);
        const auto [topLeft, bottomRight] = look(bevelOut_);
        DrawBevel(bevWidth_, topLeft, bottomRight);
        update();
        return;
    }
    if (bevelIn_ == bvNone)
        return;
    // Skips the border band without drawing it, to reach the place where Paint puts the inner
    // bevel.
    if (bordWidth_ > 0) {
        ExtendOpenSides(bordWidth_);
        paintRect_ = paintRect_.Shrunk(bordWidth_);
    }
    ExtendOpenSides(bevWidth_);
    const auto [topLeft, bottomRight] = look(bevelIn_);
    DrawBevel(bevWidth_, topLeft, bottomRight);
    update();
}

// Raises neither OnDown nor OnUp, unlike a press.
void TRahmen::ShowState(bool value)
{
    if (btnMode_ != 2)
        return;
    checked_ = value;
    DrawState(value);
}

void TRahmen::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (btnMode_ == 1) {
        DrawState(true);
        RaiseNotify(onDown_, this);
        return;
    }
    if (btnMode_ != 2)
        return;
    // A toggle changes on the press alone; its release raises only onClick.
    if (checked_) {
        DrawState(false);
        RaiseNotify(onUp_, this);
        return;
    }
    DrawState(true);
    RaiseNotify(onDown_, this);
}

// In push-button mode OnUp comes before onClick. The position is not looked at.
void TRahmen::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (btnMode_ == 1) {
        DrawState(false);
        RaiseNotify(onUp_, this);
    }
    RaiseNotify(onClick_, this);
}
