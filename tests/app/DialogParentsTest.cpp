// The program's dialogs belong to the main window (on Wayland a parentless
// modal dialog falls behind the window at the next click), and those the
// design centres on the screen are still centred where the platform lets a
// program place its windows (offscreen does).
#include "app/InfoDlg.h"
#include "app/Main.h"
#include "app/ZandrelWindows.h"
#include "app/controls/ErrorReport.h"
#include "app/controls/WindowPlacement.h"
#include "app/sessions/DLGSelect.h"
#include "app/sessions/DlgSess.h"
#include "kit/Korvanemisc.h"
#include "tests/support/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class DialogParents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        windows = std::make_unique<ZandrelWindows>();
        // The sessions' file is the test's own before the first paint applies one.
        windows->Main().IniEditor().SetFileName(folder.filePath(QStringLiteral("Zandrel.ini")));
        windows->Main().SetCommandLine({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->Main()));
        // Away from the screen's centre, where Qt would put a dialog over it.
        windows->Main().move(0, 0);
    }

    QTemporaryDir folder;
    std::unique_ptr<ZandrelWindows> windows;
};

struct DialogCase {
    const char* name;
    std::function<QDialog*()> dialog;
};

TEST_F(DialogParents, EveryDialogBelongsToTheMainWindowAndIsCentredOnTheScreen)
{
    ASSERT_TRUE(ProgramPlacesWindows()) << "offscreen places windows";
    const DialogCase dialogs[] = {
        {"new session", [] { return static_cast<QDialog*>(SessNameDlg); }},
        {"select session", [] { return static_cast<QDialog*>(SelSession); }},
        {"about", [] { return static_cast<QDialog*>(AboutBox); }},
    };
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.name);
        QDialog* dialog = c.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), &windows->Main());
        EXPECT_TRUE(dialog->isWindow());
        QPoint centre;
        bool modal = false;
        QTimer::singleShot(0, dialog, [&] {
            centre = dialog->frameGeometry().center();
            modal = dialog->isModal();
            dialog->reject();
        });
        dialog->exec();
        EXPECT_TRUE(modal);
        EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
    }
}

// An error box belongs to the active window, and to the main window when the
// program does not know which window is active (as on Wayland).
TEST_F(DialogParents, AnErrorBoxBelongsToTheMainWindowWhenNoWindowIsActive)
{
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    const SeenBoxes seen = DismissBoxesDuring([] { ReportUnhandledError(QStringLiteral("refused")); });
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.text, QStringLiteral("refused"));
    EXPECT_EQ(seen.parent, &windows->Main());
}

} // namespace
