/*
 * Checks the about box on its own, built without a parent window: first its layout, texts and
 * fonts against a table, then the ways of closing it. exec() blocks until the box closes, so the
 * closing tests queue their click or key press with a zero timer beforehand, and it runs inside
 * the dialog's own event loop.
 */
#include "app/InfoDlg.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>

namespace {

// One expected control, looked up by object name. left and top are relative to parent, so
// "ProductName" at 88,16 in "Panel1", itself at 8,8, lies at 96,24 in the box. A null text is not
// checked.
struct Placement {
    const char* name;
    const char* parent;
    int left, top, width, height; // width < 0: size left to the label
    const char* text;
    int pixels;                   // font height, 0 = not checked
};

TEST(AboutBox, HoldsEveryControlAtItsPlace)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Norvik Zandrel Info"));
    EXPECT_EQ(box.size(), QSize(298, 254));
    // Equal limits keep the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(box.font().pixelSize(), 11);

    const Placement placements[] = {
        {"Panel1", "AboutBox", 8, 8, 281, 203, nullptr, 0},
        {"ProgramIcon", "Panel1", 8, 8, 65, 57, nullptr, 0},
        {"ProductName", "Panel1", 88, 16, -1, -1, "Norvik Zandrel", 13},
        {"Version", "Panel1", 88, 40, -1, -1, "Version 1.0", 13},
        {"Comments", "Panel1", 8, 104, 265, 33, nullptr, 11},
        {"Label1", "Panel1", 8, 148, -1, -1, "Norvik", 11},
        {"OKButton", "AboutBox", 111, 222, 75, 25, "OK", 0},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        // The search goes through nested children too, so the parent check below is what pins a
        // label to its panel.
        auto* control = box.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(p.parent));
        EXPECT_EQ(control->pos(), QPoint(p.left, p.top));
        if (p.width >= 0) {
            EXPECT_EQ(control->size(), QSize(p.width, p.height));
        }
        if (p.text) {
            if (auto* label = qobject_cast<QLabel*>(control)) {
                EXPECT_EQ(label->text(), QString::fromLatin1(p.text));
            }
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                EXPECT_EQ(button->text(), QString::fromLatin1(p.text));
            }
        }
        if (p.pixels) {
            EXPECT_EQ(control->font().pixelSize(), p.pixels);
        }
    }
    EXPECT_FALSE(box.Comments->text().isEmpty());
    EXPECT_TRUE(box.Comments->wordWrap());
    EXPECT_TRUE(box.Comments->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_TRUE(box.ProgramIcon->hasScaledContents());
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    EXPECT_TRUE(box.OKButton->isDefault());
}

struct CloseCase {
    const char* title;
    bool byEnter;
};

class AboutBoxClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(AboutBoxClose, ClosesWithTheOkResult)
{
    TAboutBox box;
    const bool byEnter = GetParam().byEnter;
    bool shown = false;
    // Visibility has to be read in here, since the box is hidden again once exec() returns.
    QTimer::singleShot(0, &box, [&] {
        shown = box.isVisible();
        // The key goes to the box, not the button: QDialog passes Return on to its default button.
        if (byEnter)
            QTest::keyClick(&box, Qt::Key_Return);
        else
            QTest::mouseClick(box.OKButton, Qt::LeftButton);
    });
    const int result = box.exec();
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

// The titles contain spaces, which test names may not, hence the separate suffixes.
INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxClose,
                         ::testing::Values(CloseCase{"ok button", false}, CloseCase{"enter key", true}),
                         [](const auto& info) { return std::string(info.param.byEnter ? "Enter" : "Click"); });

TEST(AboutBox, CanBeShownAgainAfterClosing)
{
    TAboutBox box;
    for (int round = 0; round < 2; ++round) {
        // A single-shot timer fires once, so each round queues its own click.
        QTimer::singleShot(0, &box, [&] { QTest::mouseClick(box.OKButton, Qt::LeftButton); });
        EXPECT_EQ(box.exec(), QDialog::Accepted) << round;
    }
}

} // namespace
