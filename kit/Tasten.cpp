#include "kit/Tasten.h"

#include "kit/PropertyChange.h"

#include <QFontInfo>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr TColor kDisabledLed = 0x969696;
constexpr TColor kOffMask = 0xFF606060;
constexpr int kMinLedSize = 6;
constexpr int kMaxLedSize = 30;
constexpr int kMinFlashTime = 100;

// Top and bottom colours of the LED's bevel ring; space as lowered.
std::pair<TColor, TColor> LedBevelColors(TBevelCut bevel, TColor background)
{
    switch (bevel) {
    case bvNone:
        return {background, background};
    case bvRaised:
        return {clBtnHighlight, clBtnShadow};
    case bvLowered:
    case bvSpace:
        break;
    }
    return {clBtnShadow, clBtnHighlight};
}

} // namespace

TLedCheck::TLedCheck(QWidget* parent) : TRahmen(parent)
{
    resize(113, 17);
    SetBevWidth(0);
    SetColBtnBord(clBtnFace);
    SetBordWidth(0);
    SetBevelIn(bvNone);
    SetBevelOut(bvNone);
    SetBtnLook(false);
    m_blinkId = AddBlinkTimer([this](void* sender) { BlinkTick(sender); });
    m_flashId = AddTickTimer([this](void* sender) { FlashTick(sender); });
}

TLedCheck::~TLedCheck()
{
    RemoveTickTimer(m_blinkId);
    RemoveTickTimer(m_flashId);
}

void TLedCheck::SetCheckMode(TCheckMode value)
{
    if (!ChangeProperty(m_checkMode, value))
        return;
    SetBtnMode(value == lcNone ? 0 : value == lcButton ? 1 : 2);
    Invalidate();
}

void TLedCheck::SetLedShape(TLedShape value)
{
    if (ChangeProperty(m_ledShape, value))
        Invalidate();
}

void TLedCheck::SetLedBevel(TBevelCut value)
{
    if (ChangeProperty(m_ledBevel, value))
        Invalidate();
}

void TLedCheck::SetLedCol(TColor value)
{
    if (ChangeProperty(m_ledCol, value))
        DrawLed(Checked());
}

void TLedCheck::SetLedBlink(bool value)
{
    if (ChangeProperty(m_ledBlink, value))
        DrawLed(Checked());
}

void TLedCheck::SetLedFlash(bool value)
{
    m_ledFlash = value;
    if (value) {
        // The service counts in 16 bits; a longer time waits the longest it can.
        const int ms = std::min(m_ledFlashTime, 0xFFFF);
        SetTickTimerTime(m_flashId, static_cast<std::uint16_t>(ms));
    }
    DrawLed(value);
}

void TLedCheck::SetLedFlashTime(int milliseconds)
{
    if (milliseconds == m_ledFlashTime)
        return;
    m_ledFlashTime = std::max(milliseconds, kMinFlashTime);
}

void TLedCheck::SetLedSize(int value)
{
    if (value == m_ledSize)
        return;
    m_ledSize = std::clamp(value, kMinLedSize, kMaxLedSize);
    Invalidate();
}

void TLedCheck::SetCaption(const QString& value)
{
    if (ChangeProperty(m_caption, value))
        Invalidate();
}

void TLedCheck::SetCaption1(const QString& value)
{
    if (ChangeProperty(m_caption1, value))
        Invalidate();
}

void TLedCheck::SetCaptionCol(TColor value)
{
    if (ChangeProperty(m_captionCol, value))
        DrawCaption(Checked());
}

void TLedCheck::SetCaptionCol1(TColor value)
{
    if (ChangeProperty(m_captionCol1, value))
        DrawCaption(Checked());
}

void TLedCheck::SetCaptFrmCol(TColor value)
{
    if (ChangeProperty(m_captFrmCol, value))
        DrawCaption(Checked());
}

void TLedCheck::SetCaptFrame(bool value)
{
    if (!ChangeProperty(m_captFrame, value))
        return;
    if (value)
        m_captAutoFrm = false;
    Invalidate();
}

void TLedCheck::SetCaptAutoFrm(bool value)
{
    if (!ChangeProperty(m_captAutoFrm, value))
        return;
    if (value)
        m_captFrame = false;
    Invalidate();
}

void TLedCheck::SetChecked(bool value)
{
    if (value == Checked())
        return;
    StoreChecked(value);
    DrawLed(value);
    DrawCaption(value);
    NotifyGroup();
}

void TLedCheck::SetCaptPos(TOrientType value)
{
    if (ChangeProperty(m_captPos, value))
        Invalidate();
}

void TLedCheck::SetGroupIndex(int value)
{
    if (value == m_groupIndex)
        return;
    m_groupIndex = std::max(value, 0);
}

int TLedCheck::CaptionHeight() const
{
    const int fontHeight = std::abs(QFontInfo(Canvas().Font).pixelSize());
    int h = fontHeight * 12 / 10 + 1;
    if (m_captFrame || m_captAutoFrm)
        h += 2;
    return h;
}

void TLedCheck::LayOut(int h)
{
    const TRect& inner = PaintRect();
    m_captRect = inner.Shrunk(2);
    const int size = m_ledSize;
    switch (m_captPos) {
    case orTop:
        m_ledX = Width() / 2;
        m_ledY = inner.Bottom - size - 2;
        m_captRect.Bottom = m_ledY - size - 2;
        m_captRect.Top = m_captRect.Bottom - std::min(h, m_captRect.Bottom - m_captRect.Top);
        break;
    case orBottom:
        m_ledX = Width() / 2;
        m_ledY = inner.Top + size + 2;
        m_captRect.Top = m_ledY + size + 2;
        m_captRect.Bottom = m_captRect.Top + std::min(h, m_captRect.Bottom - m_captRect.Top);
        break;
    case orLeft:
        m_ledX = inner.Right - size - 2;
        m_ledY = Height() / 2;
        m_captRect.Right = m_ledX - size - 2;
        break;
    case orRight:
        m_ledX = inner.Left + size + 2;
        m_ledY = Height() / 2;
        m_captRect.Left = m_ledX + size + 2;
        break;
    }
    if ((m_captPos == orLeft || m_captPos == orRight) && h < m_captRect.Bottom - m_captRect.Top) {
        m_captRect.Top = m_ledY - h / 2;
        m_captRect.Bottom = m_ledY + h / 2;
    }
    m_ledRect = {m_ledX - size, m_ledY - size, m_ledX + size, m_ledY + size};
}

void TLedCheck::PaintCircleBevel(TColor top, TColor bottom, int ring)
{
    auto& canvas = Canvas();
    canvas.Ellipse(m_ledRect.Left, m_ledRect.Top, m_ledRect.Right, m_ledRect.Bottom);
    --m_ledRadius;
    const int r = m_ledRadius;
    const int l = m_ledX - r;
    const int t = m_ledY - r;
    const int rr = m_ledX + r;
    const int b = m_ledY + r;
    canvas.Brush.Style = bsClear;
    canvas.Pen.Width = ring;
    canvas.Pen.Color = top;
    canvas.Arc(l, t, rr, b, rr, t, l, b);
    canvas.Pen.Color = bottom;
    canvas.Arc(l, t, rr, b, l, b, rr, t);
    m_ledRadius -= ring;
}

void TLedCheck::PaintSquareBevel(TColor top, TColor bottom, int ring)
{
    auto& canvas = Canvas();
    TRect rect = m_ledRect;
    canvas.Frame3D(rect, clBtnFace, clBtnFace, 1);
    canvas.Frame3D(rect, top, bottom, ring - ring / 3);
    if (ring / 3 > 0)
        canvas.Frame3D(rect, clBtnFace, clBtnFace, ring / 3);
    m_ledRect = rect;
}

void TLedCheck::Paint()
{
    m_ledRadius = m_ledSize;
    TRahmen::Paint();
    m_painted = true;
    auto& canvas = Canvas();
    canvas.Font = font();
    LayOut(CaptionHeight());
    const auto [top, bottom] = LedBevelColors(m_ledBevel, ColBgnd());
    canvas.Pen = TPen{clBtnFace, 1, psSolid};
    canvas.Brush = TBrush{clBtnFace, bsSolid};
    const int ring = m_ledSize / 9 + m_ledSize / 15 + 1;
    if (m_ledShape == ledCircle)
        PaintCircleBevel(top, bottom, ring);
    else
        PaintSquareBevel(top, bottom, ring);
    canvas.Pen.Width = 1;
    DrawLed(Checked());
    DrawCaption(Checked());
    ShowState(Checked());
    RaiseNotify(OnRepaint(), this);
}

void TLedCheck::DrawLed(bool on)
{
    if (!m_painted)
        return;
    auto& canvas = Canvas();
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.Brush.Style = bsSolid;
    if (!Enabled())
        canvas.Brush.Color = kDisabledLed;
    else
        canvas.Brush.Color = on ? m_ledCol : (m_ledCol & kOffMask);
    if (m_ledShape == ledCircle)
        canvas.Ellipse(m_ledX - m_ledRadius, m_ledY - m_ledRadius, m_ledX + m_ledRadius, m_ledY + m_ledRadius);
    else
        canvas.Rectangle(m_ledRect);
    update();
    NotifyGroup();
}

void TLedCheck::DrawCaption(bool state)
{
    if (!m_painted)
        return;
    const bool second = state && !m_caption1.isEmpty();
    const QString& text = second ? m_caption1 : m_caption;
    auto& canvas = Canvas();
    canvas.FontColor = !Enabled() ? clGray : second ? m_captionCol1 : m_captionCol;
    const bool framed = m_captFrame || (m_captAutoFrm && Checked());
    canvas.Brush = TBrush{ColBgnd(), bsSolid};
    canvas.Pen = TPen{framed ? m_captFrmCol : ColBgnd(), 1, psSolid};
    canvas.Rectangle(m_captRect);
    const TRect inner = m_captRect.Shrunk(1);
    const int y = inner.Top - 2;
    const int textWidth = canvas.TextWidth(text);
    int x = inner.Left + 1;
    if (m_captPos == orTop || m_captPos == orBottom)
        x = inner.Left + (inner.Right - inner.Left) / 2 - textWidth / 2;
    else if (m_captPos == orLeft)
        x = inner.Right - textWidth - 1;
    canvas.TextRect(inner, x, y, text);
    update();
}

void TLedCheck::NotifyGroup()
{
    if (m_checkMode != lcRadioBtn || !Checked() || m_groupIndex == 0 || parentWidget() == nullptr)
        return;
    TMessage message{CM_BUTTONPRESSED, m_groupIndex, this, 0};
    BroadcastToSiblings(message);
}

void TLedCheck::MessageReceived(TMessage& message)
{
    if (message.Msg != CM_BUTTONPRESSED || m_checkMode != lcRadioBtn || message.WParam != m_groupIndex)
        return;
    const auto* sender = dynamic_cast<const TLedCheck*>(message.LParam);
    if (sender != nullptr && sender != this && sender->Checked())
        SetChecked(false);
}

void TLedCheck::BlinkTick(void*)
{
    if (m_painted && Checked() && m_ledBlink)
        DrawLed(BlinkPhase());
}

void TLedCheck::FlashTick(void*)
{
    if (m_painted && m_ledFlash)
        DrawLed(false);
}

void TLedCheck::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (m_checkMode == lcRadioBtn && Checked() && m_groupIndex != 0 && parentWidget() != nullptr)
        return;
    if (m_checkMode != lcNone) {
        DrawLed(!Checked());
        DrawCaption(!Checked());
    }
    const QPointer<TLedCheck> self(this);
    TRahmen::MouseDown(button, shift, x, y);
    if (self.isNull())
        return; // an event handler deleted the control
    NotifyGroup();
}

void TLedCheck::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    const QPointer<TLedCheck> self(this);
    TRahmen::MouseUp(button, shift, x, y);
    if (self.isNull() || m_checkMode == lcNone)
        return;
    DrawLed(Checked());
    DrawCaption(Checked());
}

void TLedCheck::EnabledChanged()
{
    DrawLed(Checked());
    DrawCaption(Checked());
}

void TLedCheck::Resized()
{
    int m = 2 * m_ledSize + 2;
    if (BevelIn() != bvNone)
        m += 2 * BevWidth();
    if (BevelOut() != bvNone)
        m += 2 * BevWidth();
    if (width() < m)
        resize(m, height());
    if (height() < m)
        resize(width(), m);
}
