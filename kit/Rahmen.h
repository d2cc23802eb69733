#pragma once
// TRahmen: the kit's frame control. Paints, from the outside in, an optional
// one-pixel button border, an outer bevel, a flat border band and an inner
// bevel around an inner area filled with ColBgnd; each side can be switched
// off. With a button mode a press shows the pressed look on one bevel and
// raises OnDown / OnUp / onClick.
//
// Setters compare first and do nothing for an unchanged value; clamped values
// are compared as passed in and clamped afterwards. Layout setters invalidate
// (repaint through Paint). UI thread only.
#include "platform/gui/BevelCut.h"
#include "platform/gui/Colors.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/NotifyEvent.h"
#include "platform/gui/Rect.h"

class TRahmen : public TCustomControl {
    Q_OBJECT
public:
    // 200 x 100, font "Arial", the initial values of the properties below.
    explicit TRahmen(QWidget* parent);
    ~TRahmen() override;

    TBevelCut BevelIn() const { return bevelIn_; }
    void SetBevelIn(TBevelCut value);
    TBevelCut BevelOut() const { return bevelOut_; }
    void SetBevelOut(TBevelCut value);
    int BevWidth() const { return bevWidth_; }
    void SetBevWidth(int value); // stored clamped to 0..5
    int BordWidth() const { return bordWidth_; }
    void SetBordWidth(int value); // stored clamped to 0..5
    bool BordRight() const { return bordRight_; }
    void SetBordRight(bool value);
    bool BordLeft() const { return bordLeft_; }
    void SetBordLeft(bool value);
    bool BordTop() const { return bordTop_; }
    void SetBordTop(bool value);
    bool BordBottom() const { return bordBottom_; }
    void SetBordBottom(bool value);
    TColor ColBgnd() const { return colBgnd_; }
    void SetColBgnd(TColor value);
    TColor ColBtnBord() const { return colBtnBord_; }
    void SetColBtnBord(TColor value);
    bool Framed() const { return framed_; }
    void SetFramed(bool value);

    // Raised by a descendant after it has painted.
    const TNotifyEvent& OnRepaint() const { return onRepaint_; }
    void SetOnRepaint(TNotifyEvent handler) { onRepaint_ = std::move(handler); }
    // Raised on every mouse release.
    const TNotifyEvent& onClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    // Raised when a press puts the control down / when it comes up again.
    const TNotifyEvent& OnDown() const { return onDown_; }
    void SetOnDown(TNotifyEvent handler) { onDown_ = std::move(handler); }
    const TNotifyEvent& OnUp() const { return onUp_; }
    void SetOnUp(TNotifyEvent handler) { onUp_ = std::move(handler); }

    // The inner area of the last Paint (the working rectangle while drawing).
    const TRect& PaintRect() const { return paintRect_; }
    // 0 = no button behaviour, 1 = push button, 2 = toggle.
    std::uint8_t BtnMode() const { return btnMode_; }
    bool BtnLook() const { return btnLook_; }

protected:
    void Paint() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

    // The down state of the button behaviour; changed only through DrawState.
    bool FrameChecked() const { return checked_; }
    // Stores the down state without drawing (for a descendant's own setter).
    void StoreChecked(bool value) { checked_ = value; }
    void SetBtnMode(std::uint8_t mode);
    void SetBtnLook(bool value) { btnLook_ = value; }
    // Sets the down state and redraws the outer bevel (or, without one, the
    // inner bevel) in the pressed or released look at once.
    void DrawState(bool pressed);
    // In toggle mode: sets the down state and draws it; otherwise nothing.
    void ShowState(bool value);
    TRect& WorkRect() { return paintRect_; }

private:
    void ApplyFrameCanvas();
    void ExtendOpenSides(int amount);
    void DrawBevel(int width, TColor topLeft, TColor bottomRight);
    bool HasButtonBorder() const;

    TBevelCut bevelIn_ = bvNone;
    TBevelCut bevelOut_ = bvRaised;
    int bevWidth_ = 2;
    int bordWidth_ = 2;
    bool bordRight_ = true;
    bool bordLeft_ = true;
    bool bordTop_ = true;
    bool bordBottom_ = true;
    TColor colBgnd_ = clBtnFace;
    TColor colBtnBord_ = clBlack;
    bool framed_ = false;
    TNotifyEvent onRepaint_;
    TNotifyEvent onClick_;
    TNotifyEvent onDown_;
    TNotifyEvent onUp_;
    bool checked_ = false;
    std::uint8_t btnMode_ = 0;
    bool btnLook_ = true;
    TRect paintRect_;
};
