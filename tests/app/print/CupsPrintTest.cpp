// Printing a receive display through a real CUPS queue (a scheduler of the
// test's own, whose PDF filter applies "page-ranges" and "page-set" as any
// CUPS queue does): the pages chosen reach paper once, as the same pages of
// a print of everything; the page choices the dialog leaves in the job
// options do not select again; a choice past the last page sends CUPS no
// job at all. Skipped where CUPS is not installed or cannot run here.
#include "app/print/ReceivedPrint.h"
#include "app/display/ChannelData.h"
#include "app/display/PrintReceived.h"
#include "platform/display/LineStore.h"

#include "tests/support/CupsServer.h"
#include "tests/support/PdfText.h"

#include <QFile>
#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The job options of a CUPS print engine, as Qt's print dialog leaves them.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
constexpr int kCupsWaitMs = 60000;

class CupsPrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!TCupsServer::Installed())
            return;
        server_ = std::make_unique<TCupsServer>();
        // libcups reads it once, at its first question.
        if (server_->Ok())
            qputenv("CUPS_SERVER", server_->Server().toLatin1());
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(PdfToolsAvailable()) << kPdfToolsMissing;
        if (!server_)
            GTEST_SKIP() << "CUPS is not installed (cups, cups-filters)";
        if (!server_->Ok())
            GTEST_SKIP() << "CUPS cannot run here: " << server_->Error();
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(QString::fromLatin1(TCupsServer::kQueue)))
            << "Qt does not see the queue";
        // Five pages of numbered lines.
        std::string text;
        for (int i = 0; i < 350; ++i)
            text += "received line " + std::to_string(100 + i) + "\r\n";
        data_.AppendReceived(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }

    // Prints through the queue and reads back what it wrote.
    std::vector<std::vector<std::string>> PrintedOnTheQueue(const std::function<void(QPrinter&)>& dialog)
    {
        const int before = server_->CompletedJobs();
        EXPECT_GE(before, 0);
        QFile::remove(server_->OutputFile());
        EXPECT_EQ(Print(dialog), QString());
        if (!server_->WaitForCompletedJobs(before + 1, kCupsWaitMs)) {
            ADD_FAILURE() << "the queue did not finish the job";
            return {};
        }
        return PdfPageLines(server_->OutputFile());
    }

    // Prints the display on the queue as the window does, with what the
    // dialog left on the printer; the error the job ended with.
    QString Print(const std::function<void(QPrinter&)>& dialog)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString::fromLatin1(TCupsServer::kQueue));
        EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
        const std::optional<PageChoice> choice = AskToPrintReceived(rx_, printer, [&] {
            dialog(printer);
            return true;
        });
        EXPECT_TRUE(choice.has_value());
        ReceivedPrint print(printer, nullptr);
        std::optional<QString> ended;
        print.Start(
            data_, 1, [this](const QString& text) { notice_ = text; }, [&](const QString& error) { ended = error; },
            choice->pages);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.has_value() && !print.Running(); }, kCupsWaitMs));
        return ended.value_or(QStringLiteral("no end"));
    }

    static std::unique_ptr<TCupsServer> server_;
    LineStore rx_;
    LineStore tx_;
    ChannelData data_{rx_, tx_};
    QString notice_;
};

std::unique_ptr<TCupsServer> CupsPrintTest::server_;

TEST_F(CupsPrintTest, TheChosenPagesReachTheQueueOnce)
{
    // The queue's own page layout decides where pages break.
    const auto all = PrintedOnTheQueue([](QPrinter& printer) { printer.setPrintRange(QPrinter::AllPages); });
    ASSERT_GE(all.size(), 4u);
    struct Case {
        const char* name;
        std::function<void(QPrinter&)> dialog;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"pages 2 to 3 under 'Pages from .. to ..'",
         [](QPrinter& printer) {
             printer.setPrintRange(QPrinter::PageRange);
             printer.setFromTo(2, 3);
         },
         {2, 3}},
        // What Qt's dialog leaves for CUPS's own "Pages" field and a page
        // set: the queue would take pages 2-3 of the two pages it is given,
        // and the odd ones of those.
        {"CUPS job options page-ranges 2-3 and page-set odd",
         [](QPrinter& printer) {
             printer.setPrintRange(QPrinter::PageRange);
             printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
             printer.printEngine()->setProperty(kCupsOptions,
                                                QStringList{"page-ranges", "2-3", "page-set", "odd"});
         },
         {2, 3}},
        {"CUPS job option page-ranges 1,4",
         [](QPrinter& printer) {
             printer.printEngine()->setProperty(kCupsOptions, QStringList{"page-ranges", "1,4"});
         },
         {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> expected;
        for (int n : c.pages)
            expected.push_back(all[static_cast<std::size_t>(n - 1)]);
        EXPECT_EQ(PrintedOnTheQueue(c.dialog), expected);
        EXPECT_EQ(notice_, QString());
    }

    // Past the last page: no job at all, and the channel says so.
    const int before = server_->CompletedJobs();
    QFile::remove(server_->OutputFile());
    EXPECT_EQ(Print([](QPrinter& printer) {
                  printer.setPrintRange(QPrinter::PageRange);
                  printer.setFromTo(7, 9);
              }),
              QString());
    EXPECT_EQ(notice_.toStdString(),
              "channel 1: pages 7-9 not printed; the display fills " + std::to_string(all.size()) + " pages");
    // A job is handed to the scheduler before the print ends: none waits
    // and none more was done.
    EXPECT_TRUE(server_->WaitForCompletedJobs(before, kCupsWaitMs)) << "a job waits in the queue";
    EXPECT_EQ(server_->CompletedJobs(), before) << "a job reached the queue";
    EXPECT_FALSE(QFile::exists(server_->OutputFile()));
}

} // namespace
