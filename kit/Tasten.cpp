/*
 * Draws an LED with a caption inside a TRahmen and switches it by mouse, by setter or by a
 * sibling's message. Paint works out the geometry with CaptionHeight and LayOut, draws the bevel
 * and ends in DrawLed and DrawCaption, which setters, timer ticks and mouse handlers also call
 * directly to redraw just their part. The state passed to those two can differ from Checked()
 * while the LED blinks, flashes or is pressed. NotifyGroup and MessageReceived keep a radio group
 * exclusive by broadcasting to the siblings.
 */
#include "kit/Tasten.h"

#include "kit/PropertyChange.h"

#include <QAccessible>
#include <QFontInfo>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr TColor kDisabledLed = 0x969696;
// Keeps two bits of each colour channel: 0xFF becomes 0x60, while 0x80 becomes 0.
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
    // Both callbacks capture this, so the destructor has to remove them. The blink entry runs from
    // now on; the flash entry waits for SetLedFlash(true).
    blinkId_ = AddBlinkTimer([this](void* sender) { BlinkTick(sender); });
    flashId_ = AddTickTimer([this](void* sender) { FlashTick(sender); });
}

TLedCheck::~TLedCheck()
{
    RemoveTickTimer(blinkId_);
    RemoveTickTimer(flashId_);
}

void TLedCheck::SetCheckMode(TCheckMode value)
{
    if (!ChangeProperty(checkMode_, value))
        return;
    // Check box and radio button share frame mode 2; what sets the radio button apart is handled
    // here, in NotifyGroup, MessageReceived and MouseDown.
    SetBtnMode(value == lcNone ? 0 : value == lcButton ? 1 : 2);
    Invalidate();
}

void TLedCheck::SetLedShape(TLedShape value)
{
    if (ChangeProperty(ledShape_, value))
        Invalidate();
}

void TLedCheck::SetLedBevel(TBevelCut value)
{
    if (ChangeProperty(ledBevel_, value))
        Invalidate();
}

void TLedCheck::SetLedCol(TColor value)
{
    if (!ChangeProperty(ledCol_, value))
        return;
    DrawLed(Checked());
    AnnounceState();
}

void TLedCheck::SetLedBlink(bool value)
{
    if (ChangeProperty(ledBlink_, value))
        DrawLed(Checked());
}

void TLedCheck::SetLedFlash(bool value)
{
    ledFlash_ = value;
    if (value) {
        // The service counts in 16 bits; a longer time waits the longest it can.
        const int ms = std::min(ledFlashTime_, 0xFFFF);
        SetTickTimerTime(flashId_, static_cast<std::uint16_t>(ms));
    }
    DrawLed(value);
}

void TLedCheck::SetLedFlashTime(int milliseconds)
{
    // Only stores the time. A flash already running keeps its old interval until SetLedFlash(true)
    // loads the new one.
    if (milliseconds == ledFlashTime_)
        return;
    ledFlashTime_ = std::max(milliseconds, kMinFlashTime);
}

void TLedCheck::SetLedSize(int value)
{
    if (value == ledSize_)
        return;
    // This is half the LED's side or diameter: size 8 gives an LED 16 pixels wide.
    ledSize_ = std::clamp(value, kMinLedSize, kMaxLedSize);
    Invalidate();
}

void TLedCheck::SetCaption(const QString& value)
{
    if (ChangeProperty(caption_, value))
        Invalidate();
}

void TLedCheck::SetCaption1(const QString& value)
{
    if (ChangeProperty(caption1_, value))
        Invalidate();
}

void TLedCheck::SetCaptionCol(TColor value)
{
    if (ChangeProperty(captionCol_, value))
        DrawCaption(Checked());
}

void TLedCheck::SetCaptionCol1(TColor value)
{
    if (ChangeProperty(captionCol1_, value))
        DrawCaption(Checked());
}

void TLedCheck::SetCaptFrmCol(TColor value)
{
    if (ChangeProperty(captFrmCol_, value))
        DrawCaption(Checked());
}

void TLedCheck::SetCaptFrame(bool value)
{
    if (!ChangeProperty(captFrame_, value))
        return;
    // At most one of the two frame options is on, so switching one on clears the other;
    // SetCaptAutoFrm does the reverse.
    if (value)
        captAutoFrm_ = false;
    Invalidate();
}

void TLedCheck::SetCaptAutoFrm(bool value)
{
    if (!ChangeProperty(captAutoFrm_, value))
        return;
    if (value)
        captFrame_ = false;
    Invalidate();
}

void TLedCheck::SetChecked(bool value)
{
    if (value == Checked())
        return;
    // The state is stored before drawing because NotifyGroup, also reached through DrawLed, reads
    // Checked() and not the value passed along.
    StoreChecked(value);
    DrawLed(value);
    DrawCaption(value);
    NotifyGroup();
    AnnounceState();
}

void TLedCheck::AnnounceState()
{
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true for unchecking as well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TLedCheck::SetCaptPos(TOrientType value)
{
    if (ChangeProperty(captPos_, value))
        Invalidate();
}

void TLedCheck::SetGroupIndex(int value)
{
    if (value == groupIndex_)
        return;
    // Group 0 means no group: NotifyGroup sends nothing for it.
    groupIndex_ = std::max(value, 0);
}

int TLedCheck::CaptionHeight() const
{
    const int fontHeight = std::abs(QFontInfo(Canvas().Font).pixelSize());
    // Integer arithmetic: a 13 pixel font gives 156 / 10 + 1 = 16, and 18 with either frame
    // option.
    int h = fontHeight * 12 / 10 + 1;
    if (captFrame_ || captAutoFrm_)
        h += 2;
    return h;
}

// Places the LED's centre on the side opposite the caption and gives the caption the rest. For
// orRight with inner.Left 0 and size 8, ledX_ is 10, the LED spans 2 to 18 and the caption starts
// at 20.
void TLedCheck::LayOut(int h)
{
    const TRect& inner = PaintRect();
    captRect_ = inner.Shrunk(2);
    const int size = ledSize_;
    switch (captPos_) {
    case orTop:
        ledX_ = Width() / 2;
        ledY_ = inner.Bottom - size - 2;
        captRect_.Bottom = ledY_ - size - 2;
        // The height is capped at the space left, so a large font cannot push the caption past the
        // inner area. The edge next to the LED must be set first, as this one is measured from it.
        captRect_.Top = captRect_.Bottom - std::min(h, captRect_.Bottom - captRect_.Top);
        break;
    case orBottom:
        ledX_ = Width() / 2;
        ledY_ = inner.Top + size + 2;
        captRect_.Top = ledY_ + size + 2;
        captRect_.Bottom = captRect_.Top + std::min(h, captRect_.Bottom - captRect_.Top);
        break;
    case orLeft:
        ledX_ = inner.Right - size - 2;
        ledY_ = Height() / 2;
        captRect_.Right = ledX_ - size - 2;
        break;
    case orRight:
        ledX_ = inner.Left + size + 2;
        ledY_ = Height() / 2;
        captRect_.Left = ledX_ + size + 2;
        break;
    }
    // Beside the LED, a caption lower than the space is centred on the LED's middle; otherwise it
    // keeps the full height.
    if ((captPos_ == orLeft || captPos_ == orRight) && h < captRect_.Bottom - captRect_.Top) {
        captRect_.Top = ledY_ - h / 2;
        captRect_.Bottom = ledY_ + h / 2;
    }
    ledRect_ = {ledX_ - size, ledY_ - size, ledX_ + size, ledY_ + size};
}

// Draws the ring as two arcs over the same circle; swapping start and end point gives the other
// half. ledRadius_ then shrinks to the area inside the ring, which DrawLed fills. Size 8 with ring
// 1 leaves radius 6.
void TLedCheck::PaintCircleBevel(TColor top, TColor bottom, int ring)
{
    auto& canvas = Canvas();
    canvas.Ellipse(ledRect_.Left, ledRect_.Top, ledRect_.Right, ledRect_.Bottom);
    --ledRadius_;
    const int r = ledRadius_;
    const int l = ledX_ - r;
    const int t = ledY_ - r;
    const int rr = ledX_ + r;
    const int b = ledY_ + r;
    canvas.Brush.Style = bsClear;
    canvas.Pen.Width = ring;
    canvas.Pen.Color = top;
    canvas.Arc(l, t, rr, b, rr, t, l, b);
    canvas.Pen.Color = bottom;
    canvas.Arc(l, t, rr, b, l, b, rr, t);
    ledRadius_ -= ring;
}

void TLedCheck::PaintSquareBevel(TColor top, TColor bottom, int ring)
{
    auto& canvas = Canvas();
    TRect rect = ledRect_;
    canvas.Frame3D(rect, clBtnFace, clBtnFace, 1);
    // The ring is split into a coloured part and an inner gap in the face colour: ring 6 gives 4
    // and 2, ring 1 gives 1 and no gap.
    canvas.Frame3D(rect, top, bottom, ring - ring / 3);
    if (ring / 3 > 0)
        canvas.Frame3D(rect, clBtnFace, clBtnFace, ring / 3);
    // DrawLed fills this remaining rectangle, so later redraws leave the bevel intact.
    ledRect_ = rect;
}

void TLedCheck::Paint()
{
    // PaintCircleBevel reduces this radius, so every paint starts again from the full size;
    // otherwise the LED would shrink with each repaint.
    ledRadius_ = ledSize_;
    TRahmen::Paint();
    // Must be set before the DrawLed and DrawCaption calls below, which return at once without it.
    painted_ = true;
    auto& canvas = Canvas();
    // CaptionHeight measures the canvas font, so the font has to be set before LayOut.
    canvas.Font = font();
    LayOut(CaptionHeight());
    const auto [top, bottom] = LedBevelColors(ledBevel_, ColBgnd());
    canvas.Pen = TPen{clBtnFace, 1, psSolid};
    canvas.Brush = TBrush{clBtnFace, bsSolid};
    // The ring grows with the LED: size 8 gives 0 + 0 + 1 = 1, size 30 gives 3 + 2 + 1 = 6.
    const int ring = ledSize_ / 9 + ledSize_ / 15 + 1;
    if (ledShape_ == ledCircle)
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
    if (!painted_)
        return;
    auto& canvas = Canvas();
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.Brush.Style = bsSolid;
    if (!Enabled())
        canvas.Brush.Color = kDisabledLed;
    else
        canvas.Brush.Color = on ? ledCol_ : (ledCol_ & kOffMask);
    if (ledShape_ == ledCircle)
        canvas.Ellipse(ledX_ - ledRadius_, ledY_ - ledRadius_, ledX_ + ledRadius_, ledY_ + ledRadius_);
    else
        canvas.Rectangle(ledRect_);
    update();
    // Each redraw of a checked radio button notifies the group again, blink ticks included. This
    // is harmless to siblings already unchecked, since their SetChecked(false) returns early.
    NotifyGroup();
}

void TLedCheck::DrawCaption(bool state)
{
    if (!painted_)
        return;
    // An empty Caption1 means that Caption and its colour serve both states.
    const bool second = state && !caption1_.isEmpty();
    const QString& text = second ? caption1_ : caption_;
    auto& canvas = Canvas();
    canvas.FontColor = !Enabled() ? clGray : second ? captionCol1_ : captionCol_;
    // The automatic frame follows the stored state, not the one passed in, so it does not change
    // with the preview in MouseDown.
    const bool framed = captFrame_ || (captAutoFrm_ && Checked());
    canvas.Brush = TBrush{ColBgnd(), bsSolid};
    canvas.Pen = TPen{framed ? captFrmCol_ : ColBgnd(), 1, psSolid};
    // Filling the whole rectangle first removes the previous text, which may have been longer.
    canvas.Rectangle(captRect_);
    const TRect inner = captRect_.Shrunk(1);
    const int y = inner.Top - 2;
    const int textWidth = canvas.TextWidth(text);
    int x = inner.Left + 1;
    // Text is centred above or below the LED and otherwise starts or ends on the side next to it.
    // With inner from 0 to 100 and a text 40 wide, centring gives x = 30.
    if (captPos_ == orTop || captPos_ == orBottom)
        x = inner.Left + (inner.Right - inner.Left) / 2 - textWidth / 2;
    else if (captPos_ == orLeft)
        x = inner.Right - textWidth - 1;
    canvas.TextRect(inner, x, y, text);
    update();
}

void TLedCheck::NotifyGroup()
{
    if (checkMode_ != lcRadioBtn || !Checked() || groupIndex_ == 0 || parentWidget() == nullptr)
        return;
    TMessage message{CM_BUTTONPRESSED, groupIndex_, this, 0};
    BroadcastToSiblings(message);
}

void TLedCheck::MessageReceived(TMessage& message)
{
    if (message.Msg != CM_BUTTONPRESSED || checkMode_ != lcRadioBtn || message.WParam != groupIndex_)
        return;
    const auto* sender = dynamic_cast<const TLedCheck*>(message.LParam);
    // The broadcast ends here: the control is unchecked by SetChecked(false), and an unchecked
    // control sends no notification of its own.
    if (sender != nullptr && sender != this && sender->Checked())
        SetChecked(false);
}

void TLedCheck::BlinkTick(void*)
{
    if (painted_ && Checked() && ledBlink_)
        DrawLed(BlinkPhase());
}

void TLedCheck::FlashTick(void*)
{
    // Only the picture goes dark; Checked() keeps its value.
    if (painted_ && ledFlash_)
        DrawLed(false);
}

void TLedCheck::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // A checked radio button in a group ignores the press, so neither the preview nor the base
    // handler runs.
    if (checkMode_ == lcRadioBtn && Checked() && groupIndex_ != 0 && parentWidget() != nullptr)
        return;
    if (checkMode_ != lcNone) {
        // Previews the opposite state while the button is held, without storing it; MouseUp
        // redraws from the stored one.
        DrawLed(!Checked());
        DrawCaption(!Checked());
    }
    const QPointer<TLedCheck> self(this);
    TRahmen::MouseDown(button, shift, x, y);
    if (self.isNull())
        return; // an event handler deleted the control
    // Sent again because the base handler may have changed the state after DrawLed sent its
    // notification.
    NotifyGroup();
}

void TLedCheck::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    const QPointer<TLedCheck> self(this);
    TRahmen::MouseUp(button, shift, x, y);
    if (self.isNull() || checkMode_ == lcNone)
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
    // Smallest side that holds the LED and one pixel around it: size 8 needs 18, or 22 with both
    // bevels on at width 1.
    int m = 2 * ledSize_ + 2;
    if (BevelIn() != bvNone)
        m += 2 * BevWidth();
    if (BevelOut() != bvNone)
        m += 2 * BevWidth();
    if (width() < m)
        resize(m, height());
    if (height() < m)
        resize(width(), m);
}
