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
// Setters compare first; clamped values are compared as passed in. UI thread
// only.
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

    TCheckMode CheckMode() const { return m_checkMode; }
    void SetCheckMode(TCheckMode value);
    TLedShape LedShape() const { return m_ledShape; }
    void SetLedShape(TLedShape value);
    TBevelCut LedBevel() const { return m_ledBevel; }
    void SetLedBevel(TBevelCut value);
    TColor LedCol() const { return m_ledCol; }
    void SetLedCol(TColor value);
    bool LedBlink() const { return m_ledBlink; }
    void SetLedBlink(bool value);
    bool LedFlash() const { return m_ledFlash; }
    // No equality test: True (again) restarts the flash time and lights the LED.
    void SetLedFlash(bool value);
    int LedFlashTime() const { return m_ledFlashTime; }
    void SetLedFlashTime(int milliseconds); // raised to 100 when smaller
    int LedSize() const { return m_ledSize; }
    void SetLedSize(int value); // clamped to 6..30
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    const QString& Caption1() const { return m_caption1; }
    void SetCaption1(const QString& value);
    TColor CaptionCol() const { return m_captionCol; }
    void SetCaptionCol(TColor value);
    TColor CaptionCol1() const { return m_captionCol1; }
    void SetCaptionCol1(TColor value);
    TColor CaptFrmCol() const { return m_captFrmCol; }
    void SetCaptFrmCol(TColor value);
    bool CaptFrame() const { return m_captFrame; }
    void SetCaptFrame(bool value);
    bool CaptAutoFrm() const { return m_captAutoFrm; }
    void SetCaptAutoFrm(bool value);
    bool Checked() const { return FrameChecked(); }
    // Draws LED and caption at once and notifies the group; raises no event.
    void SetChecked(bool value);
    TOrientType CaptPos() const { return m_captPos; }
    void SetCaptPos(TOrientType value);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value); // negative values stored as 0

    // Geometry of the last Paint.
    bool Painted() const { return m_painted; }
    int LedX() const { return m_ledX; }
    int LedY() const { return m_ledY; }
    int LedRadius() const { return m_ledRadius; }
    const TRect& LedRect() const { return m_ledRect; }
    const TRect& CaptRect() const { return m_captRect; }
    int BlinkId() const { return m_blinkId; }
    int FlashId() const { return m_flashId; }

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
    void BlinkTick(void* sender);
    void FlashTick(void* sender);
    int CaptionHeight() const;
    void LayOut(int h);
    void PaintCircleBevel(TColor top, TColor bottom, int ring);
    void PaintSquareBevel(TColor top, TColor bottom, int ring);

    TCheckMode m_checkMode = lcNone;
    TLedShape m_ledShape = ledCircle;
    TBevelCut m_ledBevel = bvRaised;
    TColor m_ledCol = clRed;
    bool m_ledBlink = false;
    bool m_ledFlash = false;
    int m_ledFlashTime = 300;
    int m_ledSize = 8;
    QString m_caption;
    QString m_caption1;
    TColor m_captionCol = clBlack;
    TColor m_captionCol1 = clBlack;
    TColor m_captFrmCol = clBlack;
    bool m_captFrame = false;
    bool m_captAutoFrm = false;
    TOrientType m_captPos = orRight;
    int m_groupIndex = 0;

    bool m_painted = false;
    int m_blinkId = -1;
    int m_flashId = -1;
    int m_ledX = 0;
    int m_ledY = 0;
    int m_ledRadius = 0;
    TRect m_ledRect;
    TRect m_captRect;
};
