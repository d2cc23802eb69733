// Test entry: an offscreen QApplication exists for the whole run, so widget
// tests and tests of code that posts events to the UI thread can run headless.
// UUCP lock files go to a private folder removed at exit, never the machine's
// /var/lock, so a killed run leaves no stale locks for other programs.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir lockFolder(QDir::tempPath() + "/zandrel-locks-XXXXXX");
    if (!lockFolder.isValid()) {
        std::fprintf(stderr, "cannot create a private lock folder\n");
        return 1;
    }
    qputenv("ZANDREL_LOCK_DIR", QFile::encodeName(lockFolder.path()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
