// The application's identity: its name is the title, and its desktop file
// name is that of the installed desktop entry, so the entry's icon and name
// follow the window (the Wayland app-id, the X11 window class).
#include "app/ZandrelApplication.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#ifndef ZANDREL_DATA_DIR
#error "ZANDREL_DATA_DIR names the folder of the desktop entry"
#endif

namespace {

TEST(ZandrelApplicationTest, NamesTheDesktopEntryAndTheTitle)
{
    IdentifyApplication(*qGuiApp);
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("zandrel"));
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("Norvik Dual Terminal"));
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty()
                || QGuiApplication::applicationDisplayName() == QGuiApplication::applicationName());
    const QFileInfo entry(QStringLiteral(ZANDREL_DATA_DIR "/") + QGuiApplication::desktopFileName()
                          + QStringLiteral(".desktop"));
    EXPECT_TRUE(entry.isFile()) << entry.filePath().toStdString();
}

} // namespace
