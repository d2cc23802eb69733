/*
 * Prints a channel's receive display to a PDF file and reads pages, words, fonts and info fields
 * back to check them. The fixture holds the lines, and a callable stands in for the print dialog:
 * it sets the printer as a user would and returns whether to print. CUPS job options are imitated
 * by an engine that stores them and hands the rest to the PDF engine, so these cases need no CUPS
 * printer. A chosen range is compared with a full print of the same lines, page for page. One test
 * drives Qt's real print dialog instead.
 */
#include "app/display/PrintReceived.h"

#include "app/display/ChannelData.h"
#include "app/display/DisplayRender.h"
#include "platform/display/Cp1252.h"
#include "platform/display/LineStore.h"
#include "platform/print/TextPrinter.h"
#include "tests/support/PdfOutput.h"
#include "tests/support/RandomBytes.h"

#include <QComboBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPageRanges>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Keeps the first blank of each run and skips a blank whose predecessor in the output is one, so
// "!  A" becomes "! A". A run at the start of the line also shrinks to one blank; it does not
// vanish.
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
    // Only a reference is kept: the wrapped engine must outlive this one.
    explicit CupsOptionsEngine(QPrintEngine& pdf)
        : pdf_(pdf)
    {
    }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
    {
        // The job options stop here and never reach the PDF engine, so a test can read back
        // exactly what the print code left in them.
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
    // Starts as an empty string list, so an engine whose options nobody set compares equal to
    // QStringList().
    QVariant options_ = QStringList();
};

// A printer with a CUPS-like engine that prints through pdf's engines.
class CupsLikePrinter : public QPrinter {
public:
    // Borrows both engines of `pdf`, which must outlive this printer. The page range, by contrast,
    // is state of this QPrinter itself, so setting it here leaves the one on `pdf` alone.
    explicit CupsLikePrinter(QPrinter& pdf)
        : engine_(*pdf.printEngine())
    {
        // Done in the body because engine_ is a member and exists only after the QPrinter base has
        // been built. setEngines() does not take ownership of either engine.
        setEngines(&engine_, pdf.paintEngine());
    }

    // Names and values in turn, as they stand after the print code has run; the tests compare this
    // with the options that ought to remain.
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
        // The page counts it returns are dropped. Tests that need them, a job title or changes to
        // the printer during the dialog call PrintReceivedDisplay themselves.
        PrintReceivedDisplay(lines_, printer_, [this, accept] {
            ++dialogs_;
            return accept;
        });
    }

    void Draw(std::uint8_t mode, const std::vector<std::uint8_t>& bytes)
    {
        // One flag serves all bytes of a call and starts as false each time, so the CR and LF of
        // one line end belong in the same call.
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
        // Pages are joined without a mark between them, so a comparison with ShownLines() ignores
        // where the page breaks fall. Tests about pages use PdfPageLines() directly.
        std::vector<std::string> printed;
        for (const auto& page : PdfPageLines(file_))
            printed.insert(printed.end(), page.begin(), page.end());
        return printed;
    }

    // A display of five pages: "received line 100" and on (ASCII), or
    // pseudo-random bytes (HEX).
    void FillFivePages(std::uint8_t mode)
    {
        std::vector<std::uint8_t> bytes;
        if (mode == display_render::kModeAscii) {
            // Each line carries its own number, from 100 to 449, so no two pages have the same
            // text and a wrong page cannot pass for the right one. All numbers have three digits,
            // which keeps the lines equally long.
            for (int i = 0; i < 350; ++i) {
                const std::string line = "received line " + std::to_string(100 + i) + "\r\n";
                bytes.insert(bytes.end(), line.begin(), line.end());
            }
        } else {
            // Sized by whole rows, 350 of them, to match the 350 lines of the ASCII case.
            bytes = RandomBytes(350 * display_render::kBytesPerRow);
        }
        Draw(mode, bytes);
    }

    LineStore lines_;
    // Tells "the dialog was never shown" from "it was shown and cancelled": both leave no file
    // behind.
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
    // One line is needed for the dialog to come up at all; on an empty display the count would
    // stay 0.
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
    // Starts at 0x21 and not at the blank 0x20: a blank gives no word in the PDF, and the word
    // counts of a hex line and its character line would then differ below.
    for (int b = 0x21; b < 0x60; ++b)
        bytes.push_back(static_cast<std::uint8_t>(b));
    // Makes 63 + 4 = 67 bytes, so three full rows of 20 and one of 7. Each row takes a hex line
    // and a character line, hence 8 lines. The last row is 5D 5E 5F 0D 80 E4 FF, with the CR shown
    // as a dot.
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
    // Words with the same yMin form one row. No word lies at -1, so the first one always opens a
    // row and rows.back() is valid.
    double lastY = -1;
    for (const PdfWord& word : PdfWords(file_)) {
        if (word.yMin != lastY)
            rows.emplace_back();
        rows.back().push_back(word);
        lastY = word.yMin;
    }
    ASSERT_EQ(rows.size(), 8u);
    // Even rows are hex lines and odd ones the characters below them. The size check comes before
    // the loop over k, which indexes both rows.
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
    // ChannelData needs a store for each direction; nothing is drawn into this one.
    LineStore transmit;
    ChannelData channel(lines_, transmit);
    channel.SetOptions({CharacterSet::Utf8, AnsiEscapes::Colours});
    // The literal is split after \xB0 because a hex escape takes every hex digit that follows, and
    // the "C" would become part of it. The 65 letters after the CR LF wrap at 60 columns, which
    // makes three display lines in all.
    const std::string bytes = "\x1B[0;33mW (9) 23.5 \xC2\xB0" "C \xCE\xA9\x1B[0m\r\n" + std::string(65, 'w');
    channel.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(lines_.Count(), 3);
    Press();
    EXPECT_EQ(PrintedLines(), (std::vector<std::string>{"W (9) 23.5 \xC2\xB0" "C \xCE\xA9", std::string(60, 'w'),
                                                         std::string(5, 'w')}));
}

// ------------------------------------------------------------ chosen pages

// Where the dialog left the page choice: the printer's page range, or a
// CUPS printer's "page-ranges" job option.
enum class ChoiceOn { Printer, CupsOption };

// One page choice and what must come of it. `laidOut` and the size of `pages` differ when pages
// are skipped: "1,3" lays out three pages and prints two. For a range wholly past the end all five
// are laid out and none is printed.
struct RangeCase {
    const char* name;
    std::uint8_t mode;
    const char* range; // "" : every page
    ChoiceOn on;
    std::vector<int> pages; // of the full print, in order; none: nothing printed
    int laidOut;            // pages laid out: up to the last chosen one
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RangeCase. Without it a failing case would be reported as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Combines the printing fixture with a RangeCase parameter, so each case gets its own fixture
// object with fresh lines.
class PrintsChosenPages : public PrintReceivedTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PrintsChosenPages, ThoseOfTheFullPrintPageForPage)
{
    const RangeCase& c = GetParam();
    FillFivePages(c.mode);
    const QString fullFile = FileIn("full.pdf");
    printer_.setOutputFileName(fullFile);
    // The reference print: every page, made without a dialog and to a file of its own. Its pages
    // are read into `full` before the file is removed.
    const PrintedPages all = PrintReceivedLines(lines_, printer_);
    const auto full = PdfPageLines(fullFile);
    QFile::remove(fullFile);
    ASSERT_EQ(full.size(), 5u) << "the display fills five pages";
    EXPECT_EQ(all.laidOut, 5);
    EXPECT_EQ(all.printed, 5);

    printer_.setOutputFileName(file_);
    // Prepares what ExpectPreviousFileKept() checks further down when a case prints no page.
    PlacePreviousFile(true);
    // Takes the engines printer_ has now, with the output file already set. It is built for every
    // case, but only the CupsOption cases print through it; in the others its options just stay
    // empty.
    CupsLikePrinter cups(printer_);
    QPrinter& printer = c.on == ChoiceOn::CupsOption ? static_cast<QPrinter&>(cups) : printer_;
    const QString range = QString::fromLatin1(c.range);
    // The choice is made inside the dialog step, after PrintReceivedDisplay has been entered, so
    // the print code must read the printer after this step returns and not before.
    const PrintedPages done = PrintReceivedDisplay(lines_, printer, [&] {
        if (range.isEmpty()) {
            printer.setPrintRange(QPrinter::AllPages);
        } else if (c.on == ChoiceOn::Printer) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(range));
        } else {
            // The range goes into the job options alone; the printer's own print range is left as
            // it was.
            printer.printEngine()->setProperty(kCupsOptions, QStringList{"page-ranges", range});
        }
        return true;
    });
    // For "2-3" the count is 3: page 1 has to be laid out to find where page 2 begins, while pages
    // 4 and 5 are not needed.
    EXPECT_EQ(done.laidOut, c.laidOut) << "no page after the last chosen one is laid out";
    EXPECT_EQ(done.printed, static_cast<int>(c.pages.size()));
    if (c.pages.empty()) {
        ExpectPreviousFileKept(true);
    } else {
        std::vector<std::vector<std::string>> expected;
        // Chosen pages count from 1, the vector from 0: page 3 is full[2].
        for (int page : c.pages)
            expected.push_back(full[static_cast<std::size_t>(page - 1)]);
        EXPECT_EQ(PdfPageLines(file_), expected);
    }
    // A range still set here could be applied a second time to a job that holds just the chosen
    // pages. With page 2 alone printed, the job has one page and a range of "2" would match
    // nothing.
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages) << "the printer is given only the chosen pages";
    EXPECT_TRUE(printer.pageRanges().isEmpty());
    EXPECT_EQ(cups.Options(), QStringList()) << "no page-ranges option: CUPS would choose again";
}

// Both display modes run through the same kinds of choice: all, one page, a run, a gap, and a
// range past the end. "4-9" overlaps the five pages only in part: pages 4 and 5 are printed and
// the rest of the range is ignored.
const RangeCase kRangeCases[] = {
    {"AsciiAll", display_render::kModeAscii, "", ChoiceOn::Printer, {1, 2, 3, 4, 5}, 5},
    {"AsciiTwo", display_render::kModeAscii, "2", ChoiceOn::Printer, {2}, 2},
    {"AsciiTwoToThree", display_render::kModeAscii, "2-3", ChoiceOn::Printer, {2, 3}, 3},
    {"AsciiOneAndThree", display_render::kModeAscii, "1,3", ChoiceOn::Printer, {1, 3}, 3},
    {"AsciiLastTwo", display_render::kModeAscii, "4-5", ChoiceOn::Printer, {4, 5}, 5},
    {"AsciiPastTheEnd", display_render::kModeAscii, "7-9", ChoiceOn::Printer, {}, 5},
    {"AsciiIntoThePastEnd", display_render::kModeAscii, "4-9", ChoiceOn::Printer, {4, 5}, 5},
    {"HexAll", display_render::kModeHex, "", ChoiceOn::Printer, {1, 2, 3, 4, 5}, 5},
    {"HexTwo", display_render::kModeHex, "2", ChoiceOn::Printer, {2}, 2},
    {"HexTwoToThree", display_render::kModeHex, "2-3", ChoiceOn::Printer, {2, 3}, 3},
    {"HexOneAndThree", display_render::kModeHex, "1,3", ChoiceOn::Printer, {1, 3}, 3},
    {"HexPastTheEnd", display_render::kModeHex, "6", ChoiceOn::Printer, {}, 5},
    {"CupsAsciiTwo", display_render::kModeAscii, "2", ChoiceOn::CupsOption, {2}, 2},
    {"CupsAsciiOneAndThreeToFour", display_render::kModeAscii, "1,3-4", ChoiceOn::CupsOption, {1, 3, 4}, 4},
    {"CupsHexTwoToThree", display_render::kModeHex, "2-3", ChoiceOn::CupsOption, {2, 3}, 3},
    {"CupsHexPastTheEnd", display_render::kModeHex, "7-9", ChoiceOn::CupsOption, {}, 5},
};

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ranges, PrintsChosenPages, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dialog's choice becomes the program's: the printer's page range, or a
// CUPS printer's "page-ranges" option, which takes precedence; the page set
// and the range are dropped from the job options, the others stay.
TEST_F(PrintReceivedTest, ThePageChoiceIsTakenOffThePrinter)
{
    // `options` lists names and values in turn. `pages` is empty both for "every page" and for an
    // option that cannot be read; only `unreadable` tells the two apart.
    struct Case {
        const char* name;
        QPrinter::PrintRange printRange;
        const char* printerRanges;
        QStringList options;
        const char* pages;      // as QPageRanges writes them
        const char* unreadable; // the option's value when it reads as no range
    };
    // Some rows settle which source counts. A range on an AllPages printer is ignored, a filled
    // CUPS option beats the printer's range, and an empty one falls back to it. " 3-4, 1 ,4-5" is
    // sorted and merged: 3-4 and 4-5 share page 4 and become 3-5, giving "1,3-5".
    const Case cases[] = {
        {"all pages", QPrinter::AllPages, "", {"number-up", "2"}, "", ""},
        {"a range left on an all-pages printer", QPrinter::AllPages, "2-3", {}, "", ""},
        {"the printer's range", QPrinter::PageRange, "2-3", {"job-priority", "50"}, "2-3", ""},
        {"the printer's ranges", QPrinter::PageRange, "1,3,5-6", {}, "1,3,5-6", ""},
        {"CUPS ranges", QPrinter::AllPages, "", {"number-up", "2", "page-ranges", "2-3", "page-set", "odd"}, "2-3", ""},
        {"CUPS ranges before the printer's", QPrinter::PageRange, "4", {"page-ranges", "1,3"}, "1,3", ""},
        {"CUPS blanks and overlaps", QPrinter::AllPages, "", {"page-ranges", " 3-4, 1 ,4-5"}, "1,3-5", ""},
        {"an empty CUPS option", QPrinter::PageRange, "2", {"page-ranges", ""}, "2", ""},
        {"an unreadable CUPS option", QPrinter::AllPages, "", {"page-ranges", "2-x"}, "", "2-x"},
        {"a CUPS page set alone", QPrinter::AllPages, "", {"page-set", "even", "job-priority", "50"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new printer per case, so neither the range nor the options of the case before can leak
        // into this one.
        CupsLikePrinter printer(printer_);
        printer.setPrintRange(c.printRange);
        printer.setPageRanges(QPageRanges::fromString(QString::fromLatin1(c.printerRanges)));
        printer.printEngine()->setProperty(kCupsOptions, c.options);
        const PageChoice choice = TakePageChoice(printer);
        EXPECT_EQ(choice.pages.toString().toStdString(), c.pages);
        EXPECT_EQ(choice.unreadable.toStdString(), c.unreadable);
        EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
        EXPECT_TRUE(printer.pageRanges().isEmpty());
        QStringList kept;
        // Steps over name and value pairs and drops those whose name begins with "page-". From
        // number-up, page-ranges and page-set only "number-up", "2" is left, in the original
        // order.
        for (qsizetype i = 0; i + 1 < c.options.size(); i += 2) {
            if (!c.options[i].startsWith(QStringLiteral("page-")))
                kept << c.options[i] << c.options[i + 1];
        }
        EXPECT_EQ(printer.Options(), kept) << "the other job options stay";
    }
}

TEST_F(PrintReceivedTest, AnUnreadableRangePrintsNothing)
{
    // There are lines enough to print, so the missing file can only come from the range.
    for (int i = 0; i < 200; ++i)
        lines_.Add("received line " + std::to_string(100 + i));
    CupsLikePrinter printer(printer_);
    // The dialog step accepts, so this is not a cancelled print: the word "two" alone must stop
    // the job, and it must not be taken as "all pages".
    const PrintedPages done = PrintReceivedDisplay(lines_, printer, [&] {
        printer.printEngine()->setProperty(kCupsOptions, QStringList{"page-ranges", "two"});
        return true;
    });
    EXPECT_EQ(done.printed, 0);
    EXPECT_FALSE(QFile::exists(file_));
    EXPECT_EQ(UnreadablePagesNotice(2, QStringLiteral("two")),
              QStringLiteral("channel 2: nothing printed; \"two\" is not a page range"));
}

// The two nouns take their number separately: the first from the pages chosen, the second from the
// pages the display fills. "3" with 1 gives "page 3" and "1 page", while "3,5" with 2 is plural in
// both places.
TEST(PagesNotPrintedNotice, NamesTheChannelThePagesAndWhatTheDisplayFills)
{
    EXPECT_EQ(PagesNotPrintedNotice(1, QPageRanges::fromString(QStringLiteral("7-9")), 5),
              QStringLiteral("channel 1: pages 7-9 not printed; the display fills 5 pages"));
    EXPECT_EQ(PagesNotPrintedNotice(2, QPageRanges::fromString(QStringLiteral("3")), 1),
              QStringLiteral("channel 2: page 3 not printed; the display fills 1 page"));
    EXPECT_EQ(PagesNotPrintedNotice(1, QPageRanges::fromString(QStringLiteral("3,5")), 2),
              QStringLiteral("channel 1: pages 3,5 not printed; the display fills 2 pages"));
}

TEST_F(PrintReceivedTest, PrintsInCourierMetricNinePoint)
{
    // Ten digits, one blank and twenty letters: the blank splits the line into exactly two words
    // of known length.
    lines_.Add("0123456789 ABCDEFGHIJKLMNOPQRST");
    Press();
    const std::vector<std::string> fonts = PdfFontNames(file_);
    ASSERT_EQ(fonts.size(), 1u);
    std::string name = fonts[0];
    // The lambda takes unsigned char because std::tolower is undefined for negative values. Names
    // with "mono" pass too, since a system without Courier substitutes another fixed-width font.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(name.find("courier") != std::string::npos || name.find("mono") != std::string::npos) << fonts[0];

    const std::vector<PdfWord> words = PdfWords(file_);
    ASSERT_EQ(words.size(), 2u);
    // 0.6 em per character at 9 points.
    EXPECT_NEAR(words[0].xMax - words[0].xMin, 10 * 0.6 * 9, 0.5);
    // At 5.4 points per character the ten digits measure 54 points and the twenty letters 108.
    // Another size or a proportional font would miss these by more than the half point allowed.
    EXPECT_NEAR(words[1].xMax - words[1].xMin, 20 * 0.6 * 9, 0.5);
}

TEST_F(PrintReceivedTest, OutputErrorReachesTheCaller)
{
    lines_.Add("lost");
    // The folder does not exist, so the file cannot be opened. The error must leave
    // PrintReceivedDisplay as an exception; otherwise the caller would take the job for printed.
    printer_.setOutputFileName(FileIn("no/such/folder/received.pdf"));
    EXPECT_THROW(Press(), PrintOutputError);
}

TEST_F(PrintReceivedTest, TheJobCarriesTheChannelsTitle)
{
    lines_.Add("titled");
    // Checked in two places, since the title has to be on the printer before the job begins to end
    // up in the file's own Title field as well.
    PrintReceivedDisplay(
        lines_, printer_, [] { return true; }, PrintJobTitle(2, QStringLiteral("COM8")));
    EXPECT_EQ(printer_.docName(), QStringLiteral("Zandrel - channel 2 (COM8)"));
    EXPECT_EQ(PdfInfoField(file_, "Title"), "Zandrel - channel 2 (COM8)");
}

TEST(PrintJobTitle, NamesTheChannelAndItsPort)
{
    EXPECT_EQ(PrintJobTitle(2, QStringLiteral("COM8")), QStringLiteral("Zandrel - channel 2 (COM8)"));
    EXPECT_EQ(PrintJobTitle(1, QStringLiteral("COM1")), QStringLiteral("Zandrel - channel 1 (COM1)"));
    // Without a port name the parentheses go too, rather than standing empty.
    EXPECT_EQ(PrintJobTitle(1, QString()), QStringLiteral("Zandrel - channel 1"));
}

// Copies and orientation change how the lines reach paper, not which lines
// do: they stay as the dialog set them.
TEST_F(PrintReceivedTest, CopiesAndOrientationChosenInTheDialogTakeEffect)
{
    for (int i = 0; i < 60; ++i)
        lines_.Add("received line " + std::to_string(100 + i));
    // Orientation alters how many lines fit on a page, so the layout has to be worked out after
    // this step, from the printer as the step leaves it.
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
    // Reads whole points only: at a width with a fraction the scan would stop at the dot and
    // return 1, failing here instead of comparing half-read numbers.
    ASSERT_EQ(std::sscanf(size.c_str(), "%d x %d", &width, &height), 2) << size;
    EXPECT_GT(width, height) << size;
    // Each line is in the file once, although three copies are set.
    EXPECT_EQ(PrintedLines(), ShownLines());
}

// The dialog offers "all pages" and "Pages from .. to ..", with any page of
// the display's print within reach, and no page set, current page,
// selection or CUPS "Pages" field; every showing starts from all pages and
// no page set, whatever the user left in the last one.
TEST(PrintDialogTest, OffersAPageRangeAndNoPageSetAndStartsEachShowingFromAllPages)
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    ConfigurePrintDialog(dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("PrintDialog"));
    EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintCurrentPage));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
    // Looks widgets up by the object names Qt gives them inside its dialog. A Qt that names them
    // otherwise makes the null checks fail before anything is dereferenced.
    const auto find = [&dialog](const char* name) { return dialog.findChild<QWidget*>(QLatin1String(name)); };
    auto* group = find("gbPrintRange");
    auto* pageSet = dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
    auto* all = dialog.findChild<QRadioButton*>(QStringLiteral("printAll"));
    auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
    auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
    ASSERT_NE(group, nullptr) << "Qt's print dialog names its page part so";
    ASSERT_NE(pageSet, nullptr);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(range, nullptr);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // Index 2 is selected further down, so at least three entries are needed.
    ASSERT_GE(pageSet->count(), 3);
    // More pages than the 9999 Qt's spin boxes take by default.
    LineStore lines;
    for (int i = 0; i < 20000; ++i)
        lines.Add("line");
    // The spin boxes' maximum becomes the number of lines, 20000 here, as no print can have more
    // pages than lines even at one line per page.
    OfferPagesOf(dialog, lines);
    // The second round is the real test of the reset: it starts from the range, the typed pages
    // and the page set that the first one left behind.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        dialog.show();
        // isHidden() asks for the widget's own state. isVisible() would also be false when merely
        // a parent, such as a folded options part, is not on screen.
        EXPECT_FALSE(group->isHidden());
        EXPECT_FALSE(range->isHidden());
        EXPECT_TRUE(range->isEnabled());
        for (const char* gone : {"pageSetCombo", "pageSetLabel", "pagesRadioButton", "pagesLineEdit",
                                 "printCurrentPage", "printSelection"}) {
            ASSERT_NE(find(gone), nullptr) << gone;
            EXPECT_TRUE(find(gone)->isHidden()) << gone;
        }
        EXPECT_EQ(pageSet->currentIndex(), 0);
        EXPECT_TRUE(all->isChecked());
        EXPECT_EQ(from->maximum(), 20000);
        EXPECT_EQ(to->maximum(), 20000);
        // What the user leaves in the dialog: pages 2 to 12000 typed, an even page set.
        range->setChecked(true);
        // Selecting everything first lets the typed digits replace the old value instead of being
        // added to it. Typing also passes the spin box's validator, which refuses a number above
        // the maximum.
        from->selectAll();
        QTest::keyClicks(from, QStringLiteral("2"));
        to->selectAll();
        QTest::keyClicks(to, QStringLiteral("12000"));
        pageSet->setCurrentIndex(2);
        dialog.accept();
        EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
        EXPECT_EQ(printer.pageRanges().toString(), QStringLiteral("2-12000")) << "the typed pages are taken";
        // Taking the choice also resets the printer to all pages, which the next line checks; the
        // dialog's own widgets are reset by the next showing.
        EXPECT_EQ(TakePageChoice(printer).pages.toString(), QStringLiteral("2-12000"));
        EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
    }
}

} // namespace
