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

    TBevelCut BevelIn() const { return m_bevelIn; }
    void SetBevelIn(TBevelCut value);
    TBevelCut BevelOut() const { return m_bevelOut; }
    void SetBevelOut(TBevelCut value);
    int BevWidth() const { return m_bevWidth; }
    void SetBevWidth(int value); // stored clamped to 0..5
    int BordWidth() const { return m_bordWidth; }
    void SetBordWidth(int value); // stored clamped to 0..5
    bool BordRight() const { return m_bordRight; }
    void SetBordRight(bool value);
    bool BordLeft() const { return m_bordLeft; }
    void SetBordLeft(bool value);
    bool BordTop() const { return m_bordTop; }
    void SetBordTop(bool value);
    bool BordBottom() const { return m_bordBottom; }
    void SetBordBottom(bool value);
    TColor ColBgnd() const { return m_colBgnd; }
    void SetColBgnd(TColor value);
    TColor ColBtnBord() const { return m_colBtnBord; }
    void SetColBtnBord(TColor value);
    bool Framed() const { return m_framed; }
    void SetFramed(bool value);

    // Raised by a descendant after it has painted.
    const TNotifyEvent& OnRepaint() const { return m_onRepaint; }
    void SetOnRepaint(TNotifyEvent handler) { m_onRepaint = std::move(handler); }
    // Raised on every mouse release.
    const TNotifyEvent& onClick() const { return m_onClick; }
    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }
    // Raised when a press puts the control down / when it comes up again.
    const TNotifyEvent& OnDown() const { return m_onDown; }
    void SetOnDown(TNotifyEvent handler) { m_onDown = std::move(handler); }
    const TNotifyEvent& OnUp() const { return m_onUp; }
    void SetOnUp(TNotifyEvent handler) { m_onUp = std::move(handler); }

    // The inner area of the last Paint (the working rectangle while drawing).
    const TRect& PaintRect() const { return m_paintRect; }
    // 0 = no button behaviour, 1 = push button, 2 = toggle.
    std::uint8_t BtnMode() const { return m_btnMode; }
    bool BtnLook() const { return m_btnLook; }

protected:
    void Paint() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

    // The down state of the button behaviour; changed only through DrawState.
    bool FrameChecked() const { return m_checked; }
    // Stores the down state without drawing (for a descendant's own setter).
    void StoreChecked(bool value) { m_checked = value; }
    void SetBtnMode(std::uint8_t mode);
    void SetBtnLook(bool value) { m_btnLook = value; }
    // Sets the down state and redraws the outer bevel (or, without one, the
    // inner bevel) in the pressed or released look at once.
    void DrawState(bool pressed);
    // In toggle mode: sets the down state and draws it; otherwise nothing.
    void ShowState(bool value);
    TRect& WorkRect() { return m_paintRect; }

private:
    void ApplyFrameCanvas();
    void ExtendOpenSides(int amount);
    void DrawBevel(int width, TColor topLeft, TColor bottomRight);
    bool HasButtonBorder() const;

    TBevelCut m_bevelIn = bvNone;
    TBevelCut m_bevelOut = bvRaised;
    int m_bevWidth = 2;
    int m_bordWidth = 2;
    bool m_bordRight = true;
    bool m_bordLeft = true;
    bool m_bordTop = true;
    bool m_bordBottom = true;
    TColor m_colBgnd = clBtnFace;
    TColor m_colBtnBord = clBlack;
    bool m_framed = false;
    TNotifyEvent m_onRepaint;
    TNotifyEvent m_onClick;
    TNotifyEvent m_onDown;
    TNotifyEvent m_onUp;
    bool m_checked = false;
    std::uint8_t m_btnMode = 0;
    bool m_btnLook = true;
    TRect m_paintRect;
};
