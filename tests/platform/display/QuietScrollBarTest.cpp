// The scroll bar repaints only for changes a user can see: the handle's
// place or size, or reaching either end; not for a range or value change
// that moves the handle by less than a pixel.
#include "platform/display/QuietScrollBar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace {

struct Step {
    const char* what;
    int maximum;
    int value;
    bool repaints;
};

TEST(QuietScrollBar, RepaintsOnlyForVisibleChanges)
{
    QuietScrollBar bar(Qt::Vertical);
    bar.resize(16, 300);
    bar.setPageStep(20);
    bar.setRange(0, 10000000);
    bar.setValue(4000000);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.repaint();
    const Step steps[] = {
        {"a few more lines", 10000010, 4000000, false},
        {"a few lines on", 10000010, 4000010, false},
        {"the handle moves", 10000010, 7000000, true},
        {"the range halves", 5000000, 1000000, true},
        {"to the end", 5000000, 5000000, true},
        {"the end follows a few more lines", 5000005, 5000005, false},
    };
    for (const Step& step : steps) {
        const int before = bar.RepaintsAsked();
        bar.setRange(0, step.maximum);
        bar.setValue(step.value);
        QCoreApplication::sendPostedEvents(&bar);
        EXPECT_EQ(bar.RepaintsAsked() > before, step.repaints) << step.what;
        bar.repaint();
    }
}

} // namespace
