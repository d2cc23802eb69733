#include "platform/print/TextPrinter.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/PdfOutput.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageRanges>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Courier-metric fonts advance 0.6 em per character.
constexpr double kAdvancePerPoint = 0.6;

class TextPrinterTest : public PdfOutputTest {
protected:
    TextPrinterTest()
        : PdfOutputTest(30)
    {
    }

    static QFont Mono(int points)
    {
        QFont font;
        font.setPointSize(points);
        font.setFamily(QStringLiteral("Courier New"));
        return font;
    }

    // Prints the lines and returns the number of pages the job began.
    int Print(const std::vector<std::string>& lines, int points = 9)
    {
        TextPrinter job(printer_, Mono(points));
        for (const std::string& line : lines)
            job.WriteLine(QString::fromStdString(line));
        job.Close();
        return job.PageCount();
    }

    QRectF PrintableArea() const { return printer_.pageLayout().paintRect(QPageLayout::Point); }

};

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("line " + std::to_string(1000 + i) + " of the test");
    return lines;
}

TEST_F(TextPrinterTest, OneLineGivesOnePageWithThatLine)
{
    EXPECT_EQ(Print({"41 42 0D"}), 1);
    EXPECT_EQ(PdfPageCount(file_), 1);
    const auto pages = PdfPageLines(file_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (std::vector<std::string>{"41 42 0D"}));
}

TEST_F(TextPrinterTest, FirstLineStartsAtTopLeftOfPrintableArea)
{
    Print({"TOPLEFT"});
    const auto words = PdfWords(file_);
    ASSERT_EQ(words.size(), 1u);
    const QRectF area = PrintableArea();
    EXPECT_NEAR(words[0].xMin, area.left(), 1.0);
    EXPECT_NEAR(words[0].yMin, area.top(), 1.5);
}

TEST_F(TextPrinterTest, LinesContinueOnFurtherPagesInOrder)
{
    const std::vector<std::string> lines = Numbered(250);
    const int pagesBegun = Print(lines);
    ASSERT_GT(pagesBegun, 2);
    EXPECT_EQ(PdfPageCount(file_), pagesBegun);

    const auto pages = PdfPageLines(file_);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(pagesBegun));
    std::vector<std::string> printed;
    for (const auto& page : pages) {
        EXPECT_FALSE(page.empty());
        printed.insert(printed.end(), page.begin(), page.end());
    }
    EXPECT_EQ(printed, lines) << "no line lost, repeated or moved at a page break";

    // Full pages hold as many lines of 9 points as fit at a spacing between
    // 1.0 and 1.3 times the font size.
    const double height = PrintableArea().height();
    for (std::size_t p = 0; p + 1 < pages.size(); ++p) {
        EXPECT_LE(static_cast<double>(pages[p].size()), height / 9.0 + 1) << "page " << p + 1;
        EXPECT_GE(static_cast<double>(pages[p].size()), height / (9.0 * 1.3)) << "page " << p + 1;
    }
    // Every page starts at the top of the printable area.
    for (const PdfWord& word : PdfWords(file_)) {
        if (word.text != "line")
            continue;
        EXPECT_GE(word.yMin, PrintableArea().top() - 1.5);
        EXPECT_LE(word.yMax, PrintableArea().bottom() + 0.5) << "a line ran off the page";
    }
}

class TextPrinterFontTest : public TextPrinterTest, public ::testing::WithParamInterface<int> {};

TEST_P(TextPrinterFontTest, WritesInTheGivenFontOneLineBelowTheOther)
{
    const int points = GetParam();
    Print({"ABCDEFGHIJ", "", "KLMNOPQRST"}, points);
    const auto words = PdfWords(file_);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_NEAR(words[0].xMax - words[0].xMin, 10 * kAdvancePerPoint * points, 0.5);
    EXPECT_NEAR(words[1].xMin, words[0].xMin, 0.1) << "lines start at the same left edge";
    // The empty line keeps its place: the third line is two line spacings down.
    const double spacing = (words[1].yMin - words[0].yMin) / 2;
    EXPECT_GE(spacing, points * 1.0);
    EXPECT_LE(spacing, points * 1.3);
}

// Blanks are not drawn, but every word keeps its column: 0.6 em a character.
TEST_F(TextPrinterTest, WordsAfterBlanksKeepTheirColumns)
{
    const std::string line = "A5  B6   C7 \xC3\xA4\xE2\x82\xAC        Z";
    Print({line, "  lead", "trail  "});
    auto words = PdfWords(file_);
    // In reading order: pdftotext lists them as it groups them.
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return a.yMin != b.yMin ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    ASSERT_EQ(words.size(), 7u);
    const QRectF area = PrintableArea();
    const std::vector<std::pair<std::string, int>> expected = {{"A5", 0}, {"B6", 4}, {"C7", 9}, {"\xC3\xA4\xE2\x82\xAC", 12},
                                                               {"Z", 22}, {"lead", 2}, {"trail", 0}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(words[k].text, expected[k].first);
        EXPECT_NEAR(words[k].xMin - area.left(), expected[k].second * kAdvancePerPoint * 9, 0.05) << words[k].text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextPrinterFontTest, ::testing::Values(9, 18));

TEST_F(TextPrinterTest, JobThatCannotStartThrows)
{
    printer_.setOutputFileName(FileIn("missing/folder/job.pdf"));
    try {
        TextPrinter job(printer_, Mono(9));
        FAIL() << "no error for an output that cannot be opened";
    } catch (const PrintOutputError& error) {
        EXPECT_NE(std::string(error.what()).find("missing/folder/job.pdf"), std::string::npos) << error.what();
    }
}

// A full disk: Qt's PDF engine drops the write errors of its file, so the job
// must not be reported as printed when the file did not get its end.
TEST_F(TextPrinterTest, FullDiskFailsTheJobInsteadOfReportingItPrinted)
{
    struct Case {
        const char* name;
        int lines;
    };
    for (const Case& c : {Case{"short job, fails on finishing", 1}, Case{"long job, fails part way", 5000}}) {
        SCOPED_TRACE(c.name);
        const QString file = FileIn(c.lines == 1 ? "short.pdf" : "long.pdf");
        printer_.setOutputFileName(file);
        int written = 0;
        bool failed = false;
        {
            FileSizeLimit full(4096);
            ASSERT_TRUE(full.Active());
            try {
                TextPrinter job(printer_, Mono(9));
                for (const std::string& line : Numbered(c.lines)) {
                    job.WriteLine(QString::fromStdString(line));
                    ++written;
                }
                job.Close();
            } catch (const PrintOutputError& error) {
                failed = true;
                EXPECT_NE(std::string(error.what()).find(file.toStdString()), std::string::npos) << error.what();
            }
        }
        EXPECT_TRUE(failed) << "a job that could not be written was reported as printed";
        EXPECT_FALSE(QFile::exists(file)) << "no broken file is left";
        EXPECT_EQ(FilesInFolder(), QStringList()) << "nor a part of one";
        EXPECT_EQ(printer_.outputFileName(), file);
        if (c.lines > 1) {
            EXPECT_LT(written, c.lines) << "the lines after the error are not printed";
        }
    }
}

// Stopped part way (the job destroyed without Close): the file keeps what it
// held before, or stays absent; the printer keeps the file name.
TEST_F(TextPrinterTest, AJobEndedWithoutCloseLeavesTheFileAsItWas)
{
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "a file was there" : "no file was there");
        PlacePreviousFile(existed);
        {
            TextPrinter job(printer_, Mono(9));
            for (const std::string& line : Numbered(200))
                job.WriteLine(QString::fromStdString(line));
            EXPECT_NE(printer_.outputFileName(), file_) << "a file beside it is written meanwhile";
        }
        EXPECT_EQ(printer_.outputFileName(), file_);
        ExpectPreviousFileKept(existed);
    }
    // A closed job replaces the old file.
    Print({"new"});
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("printed.pdf")});
    EXPECT_EQ(PdfPageLines(file_), (std::vector<std::vector<std::string>>{{"new"}}));
}

TEST_F(TextPrinterTest, EmptyJobClosesOnceWithItsOnePage)
{
    TextPrinter job(printer_, Mono(9));
    EXPECT_EQ(job.PageCount(), 1);
    job.Close();
    EXPECT_NO_THROW(job.Close());
    EXPECT_EQ(PdfPageCount(file_), 1);
}

// Chosen pages are laid out as in the whole job and printed alone, each as
// it is there (the same lines at the same places); the lines after the last
// chosen page are refused.
TEST_F(TextPrinterTest, ChosenPagesAreThoseOfTheWholeJob)
{
    const std::vector<std::string> lines = Numbered(350);
    const QString wholeFile = FileIn("whole.pdf");
    printer_.setOutputFileName(wholeFile);
    ASSERT_EQ(Print(lines), 5);
    const auto whole = PdfPageLines(wholeFile);
    const auto wholeWords = PdfWords(wholeFile);
    QFile::remove(wholeFile);
    printer_.setOutputFileName(file_);

    TextPrinter job(printer_, Mono(9), QPageRanges::fromString(QStringLiteral("2,4")));
    std::size_t taken = 0;
    for (const std::string& line : lines) {
        if (!job.WriteLine(QString::fromStdString(line)))
            break;
        ++taken;
    }
    EXPECT_FALSE(job.WriteLine(QStringLiteral("later"))) << "refused from the first line after page 4 on";
    job.Close();
    EXPECT_EQ(taken, whole[0].size() + whole[1].size() + whole[2].size() + whole[3].size());
    EXPECT_EQ(job.PageCount(), 4);
    EXPECT_EQ(job.PagesPrinted(), 2);
    EXPECT_EQ(PdfPageLines(file_), (std::vector<std::vector<std::string>>{whole[1], whole[3]}));
    std::vector<PdfWord> expected;
    for (PdfWord word : wholeWords) {
        if (word.page != 2 && word.page != 4)
            continue;
        word.page = word.page / 2;
        expected.push_back(word);
    }
    const std::vector<PdfWord> words = PdfWords(file_);
    ASSERT_EQ(words.size(), expected.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
        EXPECT_EQ(words[k].page, expected[k].page);
        EXPECT_EQ(words[k].text, expected[k].text);
        EXPECT_DOUBLE_EQ(words[k].xMin, expected[k].xMin) << words[k].text;
        EXPECT_DOUBLE_EQ(words[k].yMin, expected[k].yMin) << words[k].text;
    }
}

// The job starts at its first chosen page: a job that never reaches one
// writes nothing and has nothing to fail on; one that does reports there
// that it cannot start.
TEST_F(TextPrinterTest, AJobStartsAtItsFirstChosenPage)
{
    for (const bool folderExists : {true, false}) {
        SCOPED_TRACE(folderExists ? "to a file" : "to a missing folder");
        PlacePreviousFile(true);
        printer_.setOutputFileName(folderExists ? file_ : FileIn("missing/folder/job.pdf"));
        {
            TextPrinter job(printer_, Mono(9), QPageRanges::fromString(QStringLiteral("6-8")));
            for (const std::string& line : Numbered(350))
                EXPECT_TRUE(job.WriteLine(QString::fromStdString(line)));
            EXPECT_NO_THROW(job.Close());
            EXPECT_EQ(job.PageCount(), 5);
            EXPECT_EQ(job.PagesPrinted(), 0);
        }
        ExpectPreviousFileKept(true);
    }
    // Still into the missing folder.
    TextPrinter job(printer_, Mono(9), QPageRanges::fromString(QStringLiteral("2")));
    bool failed = false;
    int written = 0;
    try {
        for (const std::string& line : Numbered(350)) {
            job.WriteLine(QString::fromStdString(line));
            ++written;
        }
    } catch (const PrintOutputError& error) {
        failed = true;
        EXPECT_NE(std::string(error.what()).find("missing/folder/job.pdf"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(failed);
    EXPECT_GT(written, 10) << "page 1 is laid out without the printer";
    EXPECT_EQ(job.PagesPrinted(), 0);
}

} // namespace
