#pragma once
// Kit unit Tasten: TLedCheck, an LED indicator (circle or square) with an
// optional caption, painted into the inner area of a TRahmen. Lit in LedCol,
// dark in the off colour (LedCol AND 0xFF606060), grey 0x969696 while
// disabled. Blinks in the kit-wide BlinkPhase while checked and LedBlink is
// set; LedFlash lights it and a tick LedFlashTime later darkens it. By mouse it
// can act as push button, check box or radio button (exclusive among the
// TLedCheck children of one parent with the same GroupIndex).
//
// Frequent changes (Checked, LedCol, LedBlink, LedFlash, caption colours,
// Enabled) draw only the LED or the caption at once with the geometry of the
// last Paint, and nothing before the first Paint; layout changes invalidate.
// Setters compare first; clamped values are compared as passed in. A change
// of Checked or LedCol is announced to assistive technology as a change of
// the checked state. UI thread only.
#include "kit/Korvane.h"

#include <QString>

enum TCheckMode { lcNone, lcButton, lcCheckBox, lcRadioBtn };
enum TLedShape { ledCircle, ledRectangle };
enum TOrientType { orTop, orBottom, orLeft, orRight };

// The button-pressed message that carries the radio group notification:
// WParam the group index, LParam the sending control.
constexpr unsigned CM_BUTTONPRESSED = 0xB018;

class TLedCheck : public TRahmen {
    Q_OBJECT
public:
    // 113 x 17, all frame elements off; registers a blink and a flash entry
    // with the tick timer service.
    explicit TLedCheck(QWidget* parent);
    ~TLedCheck() override;

    TCheckMode CheckMode() const { return checkMode_; }
    void SetCheckMode(TCheckMode value);
    TLedShape LedShape() const { return ledShape_; }
    void SetLedShape(TLedShape value);
    TBevelCut LedBevel() const { return ledBevel_; }
    void SetLedBevel(TBevelCut value);
    TColor LedCol() const { return ledCol_; }
    void SetLedCol(TColor value);
    bool LedBlink() const { return ledBlink_; }
    void SetLedBlink(bool value);
    bool LedFlash() const { return ledFlash_; }
    // No equality test: True (again) restarts the flash time and lights the LED.
    void SetLedFlash(bool value);
    int LedFlashTime() const { return ledFlashTime_; }
    void SetLedFlashTime(int milliseconds); // raised to 100 when smaller
    int LedSize() const { return ledSize_; }
    void SetLedSize(int value); // clamped to 6..30
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value);
    const QString& Caption1() const { return caption1_; }
    void SetCaption1(const QString& value);
    TColor CaptionCol() const { return captionCol_; }
    void SetCaptionCol(TColor value);
    TColor CaptionCol1() const { return captionCol1_; }
    void SetCaptionCol1(TColor value);
    TColor CaptFrmCol() const { return captFrmCol_; }
    void SetCaptFrmCol(TColor value);
    bool CaptFrame() const { return captFrame_; }
    void SetCaptFrame(bool value);
    bool CaptAutoFrm() const { return captAutoFrm_; }
    void SetCaptAutoFrm(bool value);
    bool Checked() const { return FrameChecked(); }
    // Draws LED and caption at once and notifies the group; raises no event.
    void SetChecked(bool value);
    TOrientType CaptPos() const { return captPos_; }
    void SetCaptPos(TOrientType value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value); // negative values stored as 0

    // Geometry of the last Paint.
    bool Painted() const { return painted_; }
    int LedX() const { return ledX_; }
    int LedY() const { return ledY_; }
    int LedRadius() const { return ledRadius_; }
    const TRect& LedRect() const { return ledRect_; }
    const TRect& CaptRect() const { return captRect_; }
    int BlinkId() const { return blinkId_; }
    int FlashId() const { return flashId_; }

protected:
    void Paint() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void EnabledChanged() override;
    void Resized() override;
    void MessageReceived(TMessage& message) override;

private:
    void DrawLed(bool on);
    void DrawCaption(bool state);
    void NotifyGroup();
    // Tells assistive technology that the lit state or colour changed.
    void AnnounceState();
    void BlinkTick(void* sender);
    void FlashTick(void* sender);
    int CaptionHeight() const;
    void LayOut(int h);
    void PaintCircleBevel(TColor top, TColor bottom, int ring);
    void PaintSquareBevel(TColor top, TColor bottom, int ring);

    TCheckMode checkMode_ = lcNone;
    TLedShape ledShape_ = ledCircle;
    TBevelCut ledBevel_ = bvRaised;
    TColor ledCol_ = clRed;
    bool ledBlink_ = false;
    bool ledFlash_ = false;
    int ledFlashTime_ = 300;
    int ledSize_ = 8;
    QString caption_;
    QString caption1_;
    TColor captionCol_ = clBlack;
    TColor captionCol1_ = clBlack;
    TColor captFrmCol_ = clBlack;
    bool captFrame_ = false;
    bool captAutoFrm_ = false;
    TOrientType captPos_ = orRight;
    int groupIndex_ = 0;

    bool painted_ = false;
    int blinkId_ = -1;
    int flashId_ = -1;
    int ledX_ = 0;
    int ledY_ = 0;
    int ledRadius_ = 0;
    TRect ledRect_;
    TRect captRect_;
};
