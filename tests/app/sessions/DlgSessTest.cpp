// The new-session dialog driven through its own controls; the error box is
// found as the active modal message box and dismissed by its OK button.
#include "app/sessions/DlgSess.h"
#include "tests/support/MessageBoxes.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct NameCase {
    QString typed;
    // Only a fragment of the expected box text, looked up with contains(), so the sentence around
    // it may be reworded without touching the rows.
    QString message; // empty: accepted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase; a failing case is then reported by its typed name.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.typed.toStdString() << '"';
}

class SessNameDlgNames : public ::testing::TestWithParam<NameCase> {};

// Each case starts from a dialog that has already accepted "previous". A refusal can then be
// checked to leave NewName() at that earlier value, which a fresh dialog with an empty name could
// not show.
TEST_P(SessNameDlgNames, AcceptsOrRefusesWithAnErrorBox)
{
    const NameCase& c = GetParam();
    TSessNameDlg dialog;
    dialog.show();
    dialog.SessEdit->setText("previous");
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting hid the dialog and left its result at Accepted. Without the reset to 0 the result
    // check of an accepted case would pass even if the second click did nothing, and that of a
    // refused case would fail.
    dialog.setResult(0);
    dialog.show();

    dialog.SessEdit->setText(c.typed);
    // The click is made inside the helper because a modal error box would otherwise hold it in the
    // box's own event loop until somebody closed it.
    const SeenBoxes seen = DismissBoxesDuring([&] { QTest::mouseClick(dialog.OKBtn, Qt::LeftButton); });
    if (c.message.isEmpty()) {
        EXPECT_EQ(seen.count, 0) << seen.text.toStdString();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.NewName(), c.typed);
        return;
    }
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(seen.text.contains(c.message)) << seen.text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.SessEdit->text(), c.typed);
    EXPECT_EQ(dialog.NewName(), "previous");
}

// The lengths sit on both sides of the limits: 2 characters are refused and 3 accepted, 255
// accepted and 256 refused. Two blanks report the length and three the blanks, so the length
// complaint comes first. Reserved names match regardless of case but only as a whole, which is why
// "Sessions2" passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessNameDlgNames,
    ::testing::Values(NameCase{"abc", ""}, NameCase{"a b", ""}, NameCase{"Lab 2", ""}, NameCase{"Sessions2", ""},
                      NameCase{QString(255, 'n'), ""}, NameCase{QString::fromUtf8("M\u00fcller"), ""},
                      NameCase{"ab", "name too short (at least 3 characters)"},
                      NameCase{"", "name too short (at least 3 characters)"},
                      NameCase{"  ", "name too short (at least 3 characters)"},
                      // Three blanks are refused, though long enough: the file
                      // would trim such a key and could not read it back.
                      NameCase{"   ", "blank"}, NameCase{" abc", "blank"}, NameCase{"abc ", "blank"},
                      NameCase{"a[b", "\"[\""}, NameCase{"a]b", "\"]\""}, NameCase{"a=b", "\"=\""},
                      NameCase{"a\nb", "control"}, NameCase{"a\tb", "control"}, NameCase{";abc", "\";\""},
                      NameCase{QString(256, 'n'), "255"}, NameCase{"Sessions", "reserved"},
                      NameCase{"OPTIONS", "reserved"}, NameCase{"ports", "reserved"}, NameCase{"quick SEND", "reserved"},
                      NameCase{QString::fromUtf8("caf\u20ac"), "Latin-1"}));

TEST(SessNameDlg, LayoutAndTabOrder)
{
    TSessNameDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "New Session");
    EXPECT_EQ(dialog.size(), QSize(313, 144));
    EXPECT_EQ(dialog.Label1->text(), "Enter new Session name");
    EXPECT_EQ(dialog.CancelBtn->text(), "Cancel");
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_EQ(dialog.OKBtn->nextInFocusChain(), dialog.CancelBtn);
    EXPECT_EQ(dialog.CancelBtn->nextInFocusChain(), dialog.SessEdit);
    EXPECT_EQ(dialog.SessEdit->text(), QString());
}

TEST(SessNameDlg, TypedNameIsAcceptedWithEnter)
{
    TSessNameDlg dialog;
    // exec() blocks, so the input is queued first; the zero timer fires once the dialog's event
    // loop runs, while the captured locals are still alive.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.SessEdit, "Bench");
        QTest::keyClick(dialog.SessEdit, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.NewName(), "Bench");
}

TEST(SessNameDlg, SecondShowingOffersThePreviousNameWithFocusInTheEdit)
{
    TSessNameDlg dialog;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.SessEdit->setText("first");
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);

    QString offered;
    QWidget* focused = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        offered = dialog.SessEdit->text();
        // Asked of the dialog and not of QApplication, which reports a widget only while its
        // window is active.
        focused = dialog.focusWidget();
        dialog.SessEdit->setText("second");
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(offered, "first");
    EXPECT_EQ(focused, dialog.SessEdit);
    EXPECT_EQ(dialog.NewName(), "first") << "cancel keeps the last accepted name";
}

TEST(SessNameDlg, EscapeAndTitleBarCloseCancel)
{
    TSessNameDlg dialog;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.SessEdit->setText("ignored");
        QTest::keyClick(dialog.SessEdit, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The same dialog is run again, now closed as its title bar would do it. Neither round
    // accepts, so NewName() stays empty even though text was typed.
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.NewName(), QString());
}

} // namespace

namespace {

// Enter and keypad Enter on the focused control: a focused button presses
// itself, the edit presses OK.
struct EnterCase {
    // Object name for findChild(), so it must match the name the dialog gives the control.
    const char* focused;
    Qt::Key key;
    QDialog::DialogCode result;
    QString newName;
};

TEST(SessNameDlg, EnterPressesTheFocusedButtonOrOk)
{
    const EnterCase cases[] = {
        {"SessEdit", Qt::Key_Return, QDialog::Accepted, "Bench"},
        {"SessEdit", Qt::Key_Enter, QDialog::Accepted, "Bench"},
        {"OKBtn", Qt::Key_Return, QDialog::Accepted, "Bench"},
        {"OKBtn", Qt::Key_Enter, QDialog::Accepted, "Bench"},
        {"CancelBtn", Qt::Key_Return, QDialog::Rejected, ""},
        {"CancelBtn", Qt::Key_Enter, QDialog::Rejected, ""},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + " " + QKeySequence(c.key).toString().toStdString());
        // A new dialog for each row; otherwise a name accepted earlier would still be there when a
        // Cancel row expects an empty one.
        TSessNameDlg dialog;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClicks(dialog.SessEdit, "Bench");
            auto* focused = dialog.findChild<QWidget*>(c.focused);
            ASSERT_NE(focused, nullptr);
            focused->setFocus(Qt::TabFocusReason);
            QTest::keyClick(focused, c.key);
            // If the key closed nothing, exec() would not return. Rejecting here ends it, and a
            // row expecting Accepted fails instead of hanging.
            if (dialog.isVisible())
                dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.NewName(), c.newName);
    }
}

} // namespace
