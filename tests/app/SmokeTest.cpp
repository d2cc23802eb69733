/*
 * Checks that a QApplication exists by the time a test body runs.
 */
#include <gtest/gtest.h>

#include <QApplication>

TEST(Smoke, ApplicationExists)
{
    EXPECT_NE(QApplication::instance(), nullptr);
}
