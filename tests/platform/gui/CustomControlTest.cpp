// Custom control base: paint into the backing image, invalidation, mouse
// hooks, enabled notification, size hook and the sibling broadcast.
#include "platform/gui/CustomControl.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records each call the control base makes to its overridable hooks, so the tests can drive a
// control and then read what reached it. The tests resize, paint, grab, send mouse events or
// broadcast, without ever showing a window. Painting fills the control with red, which lets a
// single pixel prove that the paint reached the image. Controls that share a log also show the
// order in which a broadcast visits them.
class Probe : public TCustomControl {
public:
    explicit Probe(QWidget* parent, std::vector<std::string>* log = nullptr) : TCustomControl(parent), log_(log) {}

    int paints = 0;
    int enabledChanges = 0;
    int resizes = 0;
    std::intptr_t answer = 0;
    std::vector<std::string> mouse;
    std::vector<std::intptr_t> received;

protected:
    void Paint() override
    {
        ++paints;
        Canvas().Brush = TBrush{clRed, bsSolid};
        Canvas().FillRect({0, 0, Width(), Height()});
    }
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) override
    {
        mouse.push_back("down " + std::to_string(int(button)) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) override
    {
        mouse.push_back("up " + std::to_string(int(button)));
    }
    void EnabledChanged() override { ++enabledChanges; }
    void Resized() override
    {
        ++resizes;
        // Resizing from within the size hook can run the hook again; the width is then 10, the
        // condition fails and the recursion ends.
        if (width() < 10)
            resize(10, height());
    }
    void MessageReceived(TMessage& message) override
    {
        received.push_back(message.WParam);
        if (log_ != nullptr)
            log_->push_back(objectName().toStdString());
        // The default answer of 0 lets a broadcast go on to the next control, and another value
        // stops it there.
        message.Result = answer;
    }

private:
    // Not owned and may be null. Several probes append to the same vector, so it must outlive
    // them.
    std::vector<std::string>* log_;
};

TEST(CustomControl, PaintNowDrawsIntoAnImageOfTheControlsSize)
{
    Probe probe(nullptr);
    probe.resize(30, 12);
    EXPECT_TRUE(probe.Invalidated());
    probe.PaintNow();
    EXPECT_EQ(probe.paints, 1);
    EXPECT_FALSE(probe.Invalidated());
    ASSERT_EQ(probe.Image().size(), QSize(30, 12));
    // (29, 11) is the last pixel of a 30 by 12 image, so the fill reached the far corner.
    EXPECT_EQ(probe.Canvas().Pixel(29, 11), clRed);
    probe.Invalidate();
    EXPECT_TRUE(probe.Invalidated());
}

TEST(CustomControl, ScreenPaintRunsPaintOnlyWhenInvalidated)
{
    Probe probe(nullptr);
    probe.resize(20, 20);
    probe.grab(); // renders through the widget's paint event
    EXPECT_EQ(probe.paints, 1) << probe.resizes;
    // Nothing has invalidated the control since the first grab, so this one is served from the
    // backing image and the count stays at 1.
    probe.grab();
    EXPECT_EQ(probe.paints, 1) << probe.resizes;
    probe.Invalidate();
    const QImage shot = probe.grab().toImage();
    EXPECT_EQ(probe.paints, 2);
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
}

TEST(CustomControl, MouseHooksSeeEveryButton)
{
    Probe probe(nullptr);
    for (const auto button : {Qt::LeftButton, Qt::RightButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), button, button, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack. The log shows
        // the buttons by Qt's values, 1 for left and 2 for right.
        QCoreApplication::sendEvent(&probe, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 4), QPointF(3, 4), button, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&probe, &release);
    }
    EXPECT_EQ(probe.mouse, (std::vector<std::string>{"down 1 3,4", "up 1", "down 2 3,4", "up 2"}));
}

TEST(CustomControl, EnabledChangeIsNotifiedAndOwnFlagIsKept)
{
    QWidget parent;
    auto* probe = new Probe(&parent);
    probe->SetEnabled(false);
    EXPECT_EQ(probe->enabledChanges, 1);
    EXPECT_FALSE(probe->Enabled());
    probe->SetEnabled(true);
    EXPECT_EQ(probe->enabledChanges, 2);
    // Qt counts a child of a disabled parent as disabled, so isEnabled() turns false while the
    // control's own flag stays true.
    parent.setEnabled(false);
    EXPECT_TRUE(probe->Enabled()); // its own flag
    EXPECT_FALSE(probe->isEnabled());
}

TEST(CustomControl, SetBoundsRunsTheSizeHookWhileHidden)
{
    Probe probe(nullptr);
    probe.SetBounds(1, 2, 4, 9);
    EXPECT_GE(probe.resizes, 1);
    // The width of 4 asked for is below the probe's minimum, so its size hook widened it to 10;
    // the height of 9 is kept.
    EXPECT_EQ(probe.Width(), 10);
    EXPECT_EQ(probe.Height(), 9);
    EXPECT_EQ(probe.x(), 1);
    EXPECT_TRUE(probe.Invalidated());
}

TEST(CustomControl, BroadcastReachesEveryControlOfTheParentInOrder)
{
    // Declared before the parent widgets, so that it outlives the probes they own.
    std::vector<std::string> order;
    QWidget parent;
    auto* a = new Probe(&parent, &order);
    a->setObjectName("a");
    new QPushButton(&parent); // not a custom control: skipped
    auto* b = new Probe(&parent, &order);
    b->setObjectName("b");
    auto* c = new Probe(&parent, &order);
    c->setObjectName("c");
    QWidget elsewhere;
    auto* d = new Probe(&elsewhere, &order);
    d->setObjectName("d");
    TMessage message{0xB018, 7, b, 0};
    EXPECT_EQ(b->BroadcastToSiblings(message), 0);
    // The sender b gets its own message too, in creation order. The button is passed over, and d
    // has another parent.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a->received, std::vector<std::intptr_t>{7});
    order.clear();
    b->answer = 5; // a non-zero result ends the broadcast
    TMessage second{0xB018, 8, a, 0};
    EXPECT_EQ(a->BroadcastToSiblings(second), 5);
    // The answer 5 from b is returned to the caller, and c is not asked.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    TMessage orphan{0xB018, 9, nullptr, 0};
    Probe alone(nullptr);
    EXPECT_EQ(alone.BroadcastToSiblings(orphan), 0);
    // Without a parent there is nobody to reach, not even the sender itself.
    EXPECT_TRUE(alone.received.empty());
}

} // namespace
