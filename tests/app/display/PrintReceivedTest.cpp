#include "app/display/PrintReceived.h"

#include "app/display/ChannelData.h"
#include "app/display/DisplayRender.h"
#include "platform/display/Cp1252.h"
#include "platform/display/LineStore.h"
#include "platform/print/TextPrinter.h"
#include "tests/support/PdfOutput.h"

#include <QComboBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string CollapseBlanks(const std::string& line)
{
    std::string out;
    for (char c : line) {
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out.push_back(c);
    }
    return out;
}

// The property key under which a CUPS print engine keeps the job options
// Qt's print dialog sets, name and value after each other.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A print engine that keeps job options as the CUPS engine does and passes
// everything else to the PDF engine of another printer, which writes the file.
class CupsOptionsEngine : public QPrintEngine {
public:
    explicit CupsOptionsEngine(QPrintEngine& pdf)
        : pdf_(pdf)
    {
    }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
    {
        if (key == kCupsOptions)
            options_ = value;
        else
            pdf_.setProperty(key, value);
    }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        return key == kCupsOptions ? options_ : pdf_.property(key);
    }
    bool newPage() override { return pdf_.newPage(); }
    bool abort() override { return pdf_.abort(); }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override { return pdf_.metric(metric); }
    QPrinter::PrinterState printerState() const override { return pdf_.printerState(); }

private:
    QPrintEngine& pdf_;
    QVariant options_ = QStringList();
};

// A printer with a CUPS-like engine that prints through pdf's engines.
class CupsLikePrinter : public QPrinter {
public:
    explicit CupsLikePrinter(QPrinter& pdf)
        : engine_(*pdf.printEngine())
    {
        setEngines(&engine_, pdf.paintEngine());
    }

    QStringList Options() const { return engine_.property(kCupsOptions).toStringList(); }

private:
    CupsOptionsEngine engine_;
};

class PrintReceivedTest : public PdfOutputTest {
protected:
    PrintReceivedTest()
        : PdfOutputTest(25)
    {
    }

    // Presses Print with a dialog step that answers `accept` and counts calls.
    void Press(bool accept = true)
    {
        PrintReceivedDisplay(lines_, printer_, [this, accept] {
            ++dialogs_;
            return accept;
        });
    }

    void Draw(std::uint8_t mode, const std::vector<std::uint8_t>& bytes)
    {
        bool lineEndPending = false;
        for (std::uint8_t b : bytes)
            display_render::DrawByte(lines_, mode, b, lineEndPending, display_render::LineEndCaret::Stays);
    }

    // The display's lines as pdftotext reads them back: UTF-8, no trailing blanks.
    std::vector<std::string> ShownLines() const
    {
        std::vector<std::string> shown;
        for (int i = 0; i < lines_.Count(); ++i) {
            QString line = DecodeCp1252(lines_.Line(i));
            while (!line.isEmpty() && line.back() == QLatin1Char(' '))
                line.chop(1);
            shown.push_back(line.toStdString());
        }
        return shown;
    }

    std::vector<std::string> PrintedLines() const
    {
        std::vector<std::string> printed;
        for (const auto& page : PdfPageLines(file_))
            printed.insert(printed.end(), page.begin(), page.end());
        return printed;
    }

    LineStore lines_;
    int dialogs_ = 0;
};

TEST_F(PrintReceivedTest, EmptyDisplayShowsNoDialogAndPrintsNothing)
{
    Press();
    EXPECT_EQ(dialogs_, 0);
    EXPECT_FALSE(QFile::exists(file_));
}

TEST_F(PrintReceivedTest, CancelledDialogPrintsNothing)
{
    lines_.Add("AB");
    Press(false);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_FALSE(QFile::exists(file_));
}

TEST_F(PrintReceivedTest, OneLineGivesOnePageWithThatLine)
{
    Draw(display_render::kModeAscii, {'A', 'B'});
    ASSERT_EQ(lines_.Count(), 1);
    Press();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(PdfPageCount(file_), 1);
    EXPECT_EQ(PrintedLines(), (std::vector<std::string>{"AB"}));
}

TEST_F(PrintReceivedTest, BothModePrintsHexAndCharacterLinesAlternately)
{
    std::vector<std::uint8_t> bytes;
    for (int b = 0x21; b < 0x60; ++b)
        bytes.push_back(static_cast<std::uint8_t>(b));
    bytes.insert(bytes.end(), {0x0D, 0x80, 0xE4, 0xFF});
    Draw(display_render::kModeBoth, bytes);
    ASSERT_EQ(lines_.Count(), 8);
    const std::vector<std::string> shown = ShownLines();

    Press();
    // pdftotext closes up runs of blanks; the columns are checked on the words.
    std::vector<std::string> collapsedShown;
    for (const std::string& line : shown)
        collapsedShown.push_back(CollapseBlanks(line));
    EXPECT_EQ(PrintedLines(), collapsedShown);
    EXPECT_EQ(PrintedLines().back(), "] ^ _ . € ä ÿ") << "code page 1252 characters print as shown";

    // Each character stands under the first hex digit of its byte.
    std::vector<std::vector<PdfWord>> rows;
    double lastY = -1;
    for (const PdfWord& word : PdfWords(file_)) {
        if (word.yMin != lastY)
            rows.emplace_back();
        rows.back().push_back(word);
        lastY = word.yMin;
    }
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t r = 0; r < rows.size(); r += 2) {
        const auto& hex = rows[r];
        const auto& chars = rows[r + 1];
        ASSERT_EQ(hex.size(), chars.size()) << "row " << r / 2;
        for (std::size_t k = 0; k < hex.size(); ++k)
            EXPECT_NEAR(chars[k].xMin, hex[k].xMin, 0.1) << "row " << r / 2 << " byte " << k;
    }
    EXPECT_EQ(ShownLines(), shown) << "printing leaves the display alone";
}

// Under UTF-8 and colours the paper has the characters as shown: no
// escapes, a character beyond code page 1252 itself, a wrapped line on two
// printed lines.
TEST_F(PrintReceivedTest, PrintsTheCharactersAsShown)
{
    LineStore transmit;
    ChannelData channel(lines_, transmit);
    channel.SetOptions({CharacterSet::Utf8, AnsiEscapes::Colours});
    const std::string bytes = "\x1B[0;33mW (9) 23.5 \xC2\xB0" "C \xCE\xA9\x1B[0m\r\n" + std::string(65, 'w');
    channel.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(lines_.Count(), 3);
    Press();
    EXPECT_EQ(PrintedLines(), (std::vector<std::string>{"W (9) 23.5 \xC2\xB0" "C \xCE\xA9", std::string(60, 'w'),
                                                         std::string(5, 'w')}));
}

TEST_F(PrintReceivedTest, PageRangeChosenInTheDialogStillPrintsEveryLine)
{
    for (int i = 0; i < 200; ++i)
        lines_.Add("received line " + std::to_string(100 + i));
    PrintReceivedDisplay(lines_, printer_, [this] {
        printer_.setPrintRange(QPrinter::PageRange);
        printer_.setFromTo(2, 2);
        return true;
    });
    EXPECT_GT(PdfPageCount(file_), 2);
    EXPECT_EQ(PrintedLines(), ShownLines()) << "all lines, in order, on every page";
}

TEST_F(PrintReceivedTest, CupsPageOptionsFromTheDialogAreClearedAndEveryLinePrints)
{
    for (int i = 0; i < 200; ++i)
        lines_.Add("received line " + std::to_string(100 + i));
    CupsLikePrinter printer(printer_);
    QStringList optionsAfterDialog;
    PrintReceivedDisplay(lines_, printer, [&] {
        // What Qt's dialog stores for "Pages: 2-3", "Page Set: odd" and two
        // pages per sheet.
        printer.setPrintRange(QPrinter::AllPages);
        printer.printEngine()->setProperty(kCupsOptions, QStringList{"number-up", "2", "page-ranges", "2-3",
                                                                     "page-set", "odd", "job-priority", "50"});
        optionsAfterDialog = printer.Options();
        return true;
    });
    ASSERT_EQ(optionsAfterDialog.size(), 8) << "the engine keeps the options as a CUPS engine does";
    EXPECT_EQ(printer.Options().join(',').toStdString(), "number-up,2,job-priority,50")
        << "no page options; the other job options stay";
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
    EXPECT_GT(PdfPageCount(file_), 2);
    EXPECT_EQ(PrintedLines(), ShownLines()) << "all lines, in order, on every page";
}

TEST_F(PrintReceivedTest, PrintsInCourierMetricNinePoint)
{
    lines_.Add("0123456789 ABCDEFGHIJKLMNOPQRST");
    Press();
    const std::vector<std::string> fonts = PdfFontNames(file_);
    ASSERT_EQ(fonts.size(), 1u);
    std::string name = fonts[0];
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(name.find("courier") != std::string::npos || name.find("mono") != std::string::npos) << fonts[0];

    const std::vector<PdfWord> words = PdfWords(file_);
    ASSERT_EQ(words.size(), 2u);
    // 0.6 em per character at 9 points.
    EXPECT_NEAR(words[0].xMax - words[0].xMin, 10 * 0.6 * 9, 0.5);
    EXPECT_NEAR(words[1].xMax - words[1].xMin, 20 * 0.6 * 9, 0.5);
}

TEST_F(PrintReceivedTest, OutputErrorReachesTheCaller)
{
    lines_.Add("lost");
    printer_.setOutputFileName(FileIn("no/such/folder/received.pdf"));
    EXPECT_THROW(Press(), PrintOutputError);
}

TEST_F(PrintReceivedTest, TheJobCarriesTheChannelsTitle)
{
    lines_.Add("titled");
    PrintReceivedDisplay(
        lines_, printer_, [] { return true; }, PrintJobTitle(2, QStringLiteral("COM8")));
    EXPECT_EQ(printer_.docName(), QStringLiteral("Zandrel - channel 2 (COM8)"));
    EXPECT_EQ(PdfInfoField(file_, "Title"), "Zandrel - channel 2 (COM8)");
}

TEST(PrintJobTitle, NamesTheChannelAndItsPort)
{
    EXPECT_EQ(PrintJobTitle(2, QStringLiteral("COM8")), QStringLiteral("Zandrel - channel 2 (COM8)"));
    EXPECT_EQ(PrintJobTitle(1, QStringLiteral("COM1")), QStringLiteral("Zandrel - channel 1 (COM1)"));
    EXPECT_EQ(PrintJobTitle(1, QString()), QStringLiteral("Zandrel - channel 1"));
}

// Copies and orientation change how the lines reach paper, not which lines
// do: they stay as the dialog set them.
TEST_F(PrintReceivedTest, CopiesAndOrientationChosenInTheDialogTakeEffect)
{
    for (int i = 0; i < 60; ++i)
        lines_.Add("received line " + std::to_string(100 + i));
    PrintReceivedDisplay(lines_, printer_, [this] {
        printer_.setPageOrientation(QPageLayout::Landscape);
        printer_.setCopyCount(3);
        return true;
    });
    EXPECT_EQ(printer_.copyCount(), 3);
    EXPECT_EQ(printer_.pageLayout().orientation(), QPageLayout::Landscape);
    const std::string size = PdfInfoField(file_, "Page size");
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d x %d", &width, &height), 2) << size;
    EXPECT_GT(width, height) << size;
    EXPECT_EQ(PrintedLines(), ShownLines());
}

// Every page prints, so the dialog offers no choice of pages; a page set
// chosen in an earlier showing does not carry over into the next.
TEST(PrintDialogTest, OffersNoPageChoiceAndStartsEachShowingFromAllPages)
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    ConfigurePrintDialog(dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("PrintDialog"));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintCurrentPage));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
    auto* group = dialog.findChild<QWidget*>(QStringLiteral("gbPrintRange"));
    auto* pageSet = dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
    auto* all = dialog.findChild<QRadioButton*>(QStringLiteral("printAll"));
    ASSERT_NE(group, nullptr) << "Qt's print dialog names its page part so";
    ASSERT_NE(pageSet, nullptr);
    ASSERT_NE(all, nullptr);
    ASSERT_GE(pageSet->count(), 3);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        dialog.show();
        EXPECT_TRUE(group->isHidden()) << "no page range, current page, selection or page set";
        EXPECT_EQ(pageSet->currentIndex(), 0);
        EXPECT_TRUE(all->isChecked());
        // What the user left in the dialog.
        pageSet->setCurrentIndex(2);
        dialog.hide();
    }
}

} // namespace
