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
    if (ChangeProperty(m_bevelIn, value))
        Invalidate();
}

void TRahmen::SetBevelOut(TBevelCut value)
{
    if (ChangeProperty(m_bevelOut, value))
        Invalidate();
}

void TRahmen::SetBevWidth(int value)
{
    if (value == m_bevWidth)
        return;
    m_bevWidth = std::clamp(value, 0, kMaxBandWidth);
    Invalidate();
}

void TRahmen::SetBordWidth(int value)
{
    if (value == m_bordWidth)
        return;
    m_bordWidth = std::clamp(value, 0, kMaxBandWidth);
    Invalidate();
}

void TRahmen::SetBordRight(bool value)
{
    if (ChangeProperty(m_bordRight, value))
        Invalidate();
}

void TRahmen::SetBordLeft(bool value)
{
    if (ChangeProperty(m_bordLeft, value))
        Invalidate();
}

void TRahmen::SetBordTop(bool value)
{
    if (ChangeProperty(m_bordTop, value))
        Invalidate();
}

void TRahmen::SetBordBottom(bool value)
{
    if (ChangeProperty(m_bordBottom, value))
        Invalidate();
}

void TRahmen::SetColBgnd(TColor value)
{
    if (ChangeProperty(m_colBgnd, value))
        Invalidate();
}

void TRahmen::SetColBtnBord(TColor value)
{
    if (ChangeProperty(m_colBtnBord, value))
        Invalidate();
}

void TRahmen::SetFramed(bool value)
{
    if (ChangeProperty(m_framed, value))
        Invalidate();
}

void TRahmen::SetBtnMode(std::uint8_t mode)
{
    if (ChangeProperty(m_btnMode, mode))
        Invalidate();
}

bool TRahmen::HasButtonBorder() const
{
    return (m_btnMode != 0 && m_btnLook) || m_framed;
}

void TRahmen::ApplyFrameCanvas()
{
    auto& canvas = Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Style = psClear;
    canvas.Pen.Width = 1;
}

void TRahmen::ExtendOpenSides(int amount)
{
    if (!m_bordRight)
        m_paintRect.Right += amount;
    if (!m_bordLeft)
        m_paintRect.Left -= amount;
    if (!m_bordTop)
        m_paintRect.Top -= amount;
    if (!m_bordBottom)
        m_paintRect.Bottom += amount;
}

void TRahmen::DrawBevel(int width, TColor topLeft, TColor bottomRight)
{
    const auto [l, t, r, b] = m_paintRect;
    const int w = width;
    auto& canvas = Canvas();
    const std::array<TPoint, 6> upper{{{l, t}, {r, t}, {r - w, t + w}, {l + w, t + w}, {l + w, b - w}, {l, b}}};
    canvas.Brush.Color = topLeft;
    canvas.Polygon(upper);
    const std::array<TPoint, 6> lower{{{r, b}, {r, t}, {r - w, t + w}, {r - w, b - w}, {l + w, b - w}, {l, b}}};
    canvas.Brush.Color = bottomRight;
    canvas.Polygon(lower);
}

void TRahmen::Paint()
{
    m_paintRect = {0, 0, Width(), Height()};
    ApplyFrameCanvas();
    auto& canvas = Canvas();
    if (HasButtonBorder()) {
        canvas.Pen.Style = psSolid;
        canvas.Pen.Color = m_colBtnBord;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(m_paintRect);
        ApplyFrameCanvas();
        m_paintRect = m_paintRect.Shrunk(1);
    }
    const auto band = [this](TBevelCut bevel, int width) {
        if (bevel == bvNone)
            return;
        ExtendOpenSides(width);
        const auto [topLeft, bottomRight] = BevelColors(bevel);
        DrawBevel(width, topLeft, bottomRight);
        m_paintRect = m_paintRect.Shrunk(width);
    };
    band(m_bevelOut, m_bevWidth);
    if (m_bordWidth > 0) {
        ExtendOpenSides(m_bordWidth);
        DrawBevel(m_bordWidth, clBtnFace, clBtnFace);
        m_paintRect = m_paintRect.Shrunk(m_bordWidth);
    }
    band(m_bevelIn, m_bevWidth);
    canvas.Brush.Color = m_colBgnd;
    canvas.FillRect(m_paintRect);
}

void TRahmen::DrawState(bool pressed)
{
    m_paintRect = {0, 0, Width(), Height()};
    m_checked = pressed;
    ApplyFrameCanvas();
    if (HasButtonBorder())
        m_paintRect = m_paintRect.Shrunk(1);
    const bool pressedLook = pressed && m_btnLook;
    const auto look = [pressedLook](TBevelCut bevel) {
        auto colors = BevelColors(bevel);
        if (pressedLook)
            std::swap(colors.first, colors.second);
        return colors;
    };
    if (m_bevelOut != bvNone) {
        ExtendOpenSides(m_bevWidth);
        const auto [topLeft, bottomRight] = look(m_bevelOut);
        DrawBevel(m_bevWidth, topLeft, bottomRight);
        update();
        return;
    }
    if (m_bevelIn == bvNone)
        return;
    if (m_bordWidth > 0) {
        ExtendOpenSides(m_bordWidth);
        m_paintRect = m_paintRect.Shrunk(m_bordWidth);
    }
    ExtendOpenSides(m_bevWidth);
    const auto [topLeft, bottomRight] = look(m_bevelIn);
    DrawBevel(m_bevWidth, topLeft, bottomRight);
    update();
}

void TRahmen::ShowState(bool value)
{
    if (m_btnMode != 2)
        return;
    m_checked = value;
    DrawState(value);
}

void TRahmen::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (m_btnMode == 1) {
        DrawState(true);
        RaiseNotify(m_onDown, this);
        return;
    }
    if (m_btnMode != 2)
        return;
    if (m_checked) {
        DrawState(false);
        RaiseNotify(m_onUp, this);
        return;
    }
    DrawState(true);
    RaiseNotify(m_onDown, this);
}

void TRahmen::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (m_btnMode == 1) {
        DrawState(false);
        RaiseNotify(m_onUp, this);
    }
    RaiseNotify(m_onClick, this);
}
