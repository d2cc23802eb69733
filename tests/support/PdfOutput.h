#pragma once
// A printer writing an A4 PDF file into a temporary folder, for print tests
// that read the file back (PdfText.h). Header only: test support itself does
// not link Qt PrintSupport. Fails the test when the poppler tools are missing.
//
// Threads: the test's thread.
#include "tests/support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class PdfOutputTest : public ::testing::Test {
protected:
    // Equal page margins, in points.
    explicit PdfOutputTest(qreal margin)
        : margin_(margin)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(PdfToolsAvailable()) << kPdfToolsMissing;
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("printed.pdf"));
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(file_);
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setPageMargins(QMarginsF(margin_, margin_, margin_, margin_), QPageLayout::Point);
    }

    QString FileIn(const char* relative) const { return dir_.filePath(QString::fromLatin1(relative)); }

    QStringList FilesInFolder() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    // The output file as a previous job left it (`existed`) or absent.
    static constexpr const char* kPreviousJob = "the previous job";
    void PlacePreviousFile(bool existed)
    {
        QFile::remove(file_);
        if (!existed)
            return;
        QFile old(file_);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kPreviousJob);
    }
    // Whether the folder holds just what PlacePreviousFile left, unchanged.
    void ExpectPreviousFileKept(bool existed) const
    {
        EXPECT_EQ(FilesInFolder(), existed ? QStringList{QFileInfo(file_).fileName()} : QStringList()) << "no part file is left";
        if (!existed)
            return;
        QFile old(file_);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray(kPreviousJob));
    }

    qreal margin_;
    QTemporaryDir dir_;
    QString file_;
    QPrinter printer_{QPrinter::HighResolution};
};
