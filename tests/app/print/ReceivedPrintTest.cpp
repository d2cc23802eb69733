// Printing a receive display off the UI thread: the pages equal those of the
// synchronous print (PrintReceivedLines) for a table of sizes and modes, also
// while bytes go on arriving and under the text options; a stopped job
// writes no PDF and keeps the file that was there; a job that cannot be
// written ends with the reason.
#include "app/print/ReceivedPrint.h"
#include "app/display/ChannelData.h"
#include "app/display/PrintReceived.h"
#include "platform/display/LineStore.h"

#include "tests/support/MixedBytes.h"
#include "tests/support/PdfOutput.h"

#include <QDir>
#include <QFile>
#include <QPageRanges>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Channel {
    Channel(std::uint8_t mode, const std::string& bytes)
    {
        data.SetMode(mode);
        Receive(bytes);
    }
    void Receive(const std::string& bytes)
    {
        data.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    LineStore rx;
    LineStore tx;
    ChannelData data{rx, tx};
};

class ReceivedPrintTest : public PdfOutputTest {
protected:
    ReceivedPrintTest()
        : PdfOutputTest(25)
    {
    }

    // Starts the job for channel 1 to `file_` on the pages chosen; Wait ends it.
    void Start(Channel& channel, const QPageRanges& pages = QPageRanges())
    {
        ended_.reset();
        print_.Start(
            channel.data, 1, [this](const QString& text) { notices_.push_back(text); },
            [this](const QString& error) { ended_ = error; }, pages);
    }
    bool Wait() { return QTest::qWaitFor([this] { return ended_.has_value() && !print_.Running(); }, 60000); }

    // What the synchronous print writes for `lines`.
    std::vector<std::vector<std::string>> SynchronousPages(const LineStore& lines)
    {
        const QString file = FileIn("synchronous.pdf");
        printer_.setOutputFileName(file);
        PrintReceivedLines(lines, printer_);
        printer_.setOutputFileName(file_);
        auto pages = PdfPageLines(file);
        QFile::remove(file);
        return pages;
    }

    ReceivedPrint print_{printer_, nullptr};
    std::vector<QString> notices_;
    std::optional<QString> ended_;
};

class PrintEqualsSynchronous : public ReceivedPrintTest,
                               public ::testing::WithParamInterface<std::tuple<std::uint8_t, std::size_t>> {};

TEST_P(PrintEqualsSynchronous, PageForPage)
{
    const auto [mode, size] = GetParam();
    Channel channel(mode, MixedBytes(size));
    ASSERT_GT(channel.rx.Count(), 0);
    const auto expected = SynchronousPages(channel.rx);
    Start(channel);
    ASSERT_TRUE(Wait());
    EXPECT_EQ(*ended_, QString());
    EXPECT_EQ(PdfPageCount(file_), static_cast<int>(expected.size()));
    EXPECT_EQ(PdfPageLines(file_), expected);
    EXPECT_EQ(print_.LinesPrinted(), static_cast<std::uint64_t>(channel.rx.Count()));
    ASSERT_FALSE(notices_.empty());
    EXPECT_TRUE(notices_.front().startsWith(QStringLiteral("printing channel 1: 0 %"))) << notices_.front().toStdString();
    EXPECT_EQ(notices_.back(), QString()) << "the notice is cleared at the end";
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("printed.pdf")}) << "no part file is left";
}

INSTANTIATE_TEST_SUITE_P(SizesAndModes, PrintEqualsSynchronous,
                         ::testing::Combine(::testing::Values(std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}),
                                            ::testing::Values(std::size_t{1}, std::size_t{61}, std::size_t{5000},
                                                              std::size_t{100000})),
                         [](const auto& info) {
                             return "Mode" + std::to_string(std::get<0>(info.param)) + "_Bytes"
                                    + std::to_string(std::get<1>(info.param));
                         });

// Under UTF-8 and colours the job prints the lines as shown, as the
// synchronous print does: no escapes, a character beyond code page 1252
// itself, a wrapped line on two printed lines.
TEST_F(ReceivedPrintTest, PrintsTheTextAsShownUnderTheTextOptions)
{
    Channel channel(0, "");
    channel.data.SetOptions({CharacterSet::Utf8, AnsiEscapes::Colours});
    std::string log;
    for (int k = 0; k < 100; ++k)
        log += "\x1B[0;33mW (" + std::to_string(k) + ") 23.5 \xC2\xB0" "C \xCE\xA9\x1B[0m\r\n" + std::string(65, 'w')
               + "\r\n";
    channel.Receive(log);
    const auto expected = SynchronousPages(channel.rx);
    Start(channel);
    ASSERT_TRUE(Wait());
    EXPECT_EQ(*ended_, QString());
    EXPECT_EQ(PdfPageLines(file_), expected);
    ASSERT_FALSE(expected.empty());
    ASSERT_GE(expected.front().size(), 3u);
    EXPECT_EQ(expected.front()[0], "W (0) 23.5 \xC2\xB0" "C \xCE\xA9");
    EXPECT_EQ(expected.front()[1], std::string(60, 'w'));
    EXPECT_EQ(expected.front()[2], std::string(5, 'w'));
}

// The job prints what the display held when it started.
TEST_F(ReceivedPrintTest, BytesArrivingMeanwhileAreNotPrinted)
{
    for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(mode);
        const std::string before = MixedBytes(20000);
        Channel reference(mode, before);
        const auto expected = SynchronousPages(reference.rx);
        Channel channel(mode, before);
        Start(channel);
        for (int i = 0; i < 50; ++i)
            channel.Receive(MixedBytes(997));
        ASSERT_TRUE(Wait());
        EXPECT_EQ(*ended_, QString());
        EXPECT_EQ(PdfPageLines(file_), expected);
    }
}

// Chosen pages: those of the synchronous print of every page, each as it
// is there; the lines after the last chosen page are not made, and a
// choice past the last page writes nothing and says so.
TEST_F(ReceivedPrintTest, PrintsTheChosenPagesOfTheWholePrint)
{
    for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}}) {
        // Some pages of lines of every kind.
        Channel channel(mode, MixedBytes(mode == 0 ? 9000 : 5500));
        const auto all = SynchronousPages(channel.rx);
        const int n = static_cast<int>(all.size());
        ASSERT_GE(n, 4) << "mode " << int(mode);
        struct Case {
            std::string range;
            std::vector<int> pages; // of the whole print; none: nothing printed
        };
        std::vector<int> fromThree;
        for (int p = 3; p <= n; ++p)
            fromThree.push_back(p);
        const std::string past = std::to_string(n + 2) + "-" + std::to_string(n + 4);
        const Case cases[] = {{"2", {2}}, {"2-3", {2, 3}}, {"1,3", {1, 3}},
                              {"3-" + std::to_string(n + 4), fromThree}, {past, {}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(mode) + ", pages " + c.range);
            PlacePreviousFile(true);
            notices_.clear();
            Start(channel, QPageRanges::fromString(QString::fromStdString(c.range)));
            ASSERT_TRUE(Wait());
            EXPECT_EQ(*ended_, QString());
            if (c.pages.empty()) {
                ExpectPreviousFileKept(true);
                EXPECT_EQ(notices_.back().toStdString(),
                          "channel 1: pages " + past + " not printed; the display fills " + std::to_string(n) + " pages");
                EXPECT_EQ(print_.LinesPrinted(), static_cast<std::uint64_t>(channel.rx.Count()));
            } else {
                std::vector<std::vector<std::string>> expected;
                for (int page : c.pages)
                    expected.push_back(all[static_cast<std::size_t>(page - 1)]);
                EXPECT_EQ(PdfPageLines(file_), expected);
                EXPECT_EQ(notices_.back(), QString()) << "the notice is cleared at the end";
                // pdftotext drops the blank lines at a page's end: the last
                // chosen page's lines are counted up to its last text.
                std::size_t linesUpToTheLast = 0;
                for (int p = 0; p < c.pages.back(); ++p)
                    linesUpToTheLast += all[static_cast<std::size_t>(p)].size();
                EXPECT_GE(print_.LinesPrinted(), linesUpToTheLast);
                if (c.pages.back() < n) {
                    EXPECT_LT(print_.LinesPrinted(), static_cast<std::uint64_t>(channel.rx.Count()))
                        << "the lines after the last chosen page are not made";
                }
            }
        }
    }
}

TEST_F(ReceivedPrintTest, AStoppedJobWritesNoFileAndKeepsTheOldOne)
{
    // Every page, or pages 2 and on: stopped while it prints them.
    for (const bool existed : {false, true}) {
        for (const char* range : {"", "2-100000"}) {
            SCOPED_TRACE(std::string(existed ? "a file was there" : "no file was there") + ", pages " + range);
            PlacePreviousFile(existed);
            // Some 200,000 HEX lines: seconds of printing.
            Channel channel(1, std::string(4 << 20, 'Z'));
            notices_.clear();
            Start(channel, QPageRanges::fromString(QString::fromLatin1(range)));
            ASSERT_TRUE(QTest::qWaitFor(
                [this] { return !notices_.empty() && !notices_.back().contains(QStringLiteral(": 0 %")); }, 30000));
            ASSERT_TRUE(print_.Running()) << "the job ended before it could be stopped";
            print_.Stop();
            ASSERT_TRUE(Wait());
            EXPECT_EQ(*ended_, QString()) << "a stop is no error";
            ExpectPreviousFileKept(existed);
            EXPECT_EQ(printer_.outputFileName(), file_);
        }
    }
}

TEST_F(ReceivedPrintTest, AJobThatCannotBeWrittenEndsWithTheReason)
{
    Channel channel(0, "lost");
    printer_.setOutputFileName(FileIn("no/such/folder/received.pdf"));
    Start(channel);
    ASSERT_TRUE(Wait());
    EXPECT_TRUE(ended_->contains(QStringLiteral("no/such/folder/received.pdf"))) << ended_->toStdString();
    EXPECT_FALSE(print_.Running());
}

} // namespace
