#pragma once
// A printer writing an A4 PDF file into a temporary folder, for print tests
// that read the file back (PdfText.h). Header only: test support itself does
// not link Qt PrintSupport. Fails the test when the poppler tools are missing.
//
// Threads: the test's thread.
#include "tests/support/PdfText.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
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

    qreal margin_;
    QTemporaryDir dir_;
    QString file_;
    QPrinter printer_{QPrinter::HighResolution};
};
