/*
 * Turns a display's lines into a print job and keeps the choice of pages in the program's hands.
 * The dialog is set up so that each showing starts from all pages; once it is accepted, the choice
 * is read from the printer or its CUPS options and then erased there, so that pages are not
 * selected twice. The lines are then written one by one to a text printer that is given the chosen
 * pages. An empty page choice means every page, so a range that could not be read travels
 * separately and has to be checked before printing.
 */
#include "app/display/PrintReceived.h"

#include "platform/display/Cp1252.h"
#include "platform/display/LineStore.h"
#include "platform/print/TextPrinter.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

constexpr int kPrintPointSize = 9;
constexpr const char* kPrintFontName = "Courier new";

// Job options of a CUPS printer, kept by its print engine as a flat list of
// name, value pairs; Qt's print dialog puts its "Pages" and "Page Set" choices
// there, and CUPS would then print only those pages of the job.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
constexpr const char* kPageRangesOption = "page-ranges";
constexpr const char* kPageSelectionOptions[] = {kPageRangesOption, "page-set"};

bool SelectsPages(const QString& option)
{
    for (const char* name : kPageSelectionOptions) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

// The value of the job option name, if the engine keeps job options and has it.
std::optional<QString> CupsOption(const QPrintEngine& engine, const char* name)
{
    const QStringList options = engine.property(kCupsOptions).toStringList();
    std::optional<QString> value;
    // The bound i + 1 skips a last name that has no value. If a name occurs twice, the later value
    // wins.
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == QLatin1String(name))
            value = options[i + 1];
    }
    return value;
}

// Rebuilds the option list without the page-selecting pairs, keeping the others in order:
// page-ranges, 2-4, sides, one-sided becomes sides, one-sided. A last name without a value is kept
// unless it selects pages.
void DropCupsPageSelection(QPrintEngine& engine)
{
    const QVariant value = engine.property(kCupsOptions);
    if (!value.isValid())
        return;
    const QStringList options = value.toStringList();
    QStringList kept;
    for (qsizetype i = 0; i < options.size(); i += 2) {
        if (SelectsPages(options[i]))
            continue;
        kept.append(options[i]);
        if (i + 1 < options.size())
            kept.append(options[i + 1]);
    }
    // Options are only ever left out, so equal sizes mean nothing was dropped and the engine's
    // property need not be written.
    if (kept.size() != options.size())
        engine.setProperty(kCupsOptions, kept);
}

// The selection can sit in two places, the printer's own range and the CUPS options of its engine,
// so both are cleared.
void ClearPageSelection(QPrinter& printer)
{
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
    if (QPrintEngine* engine = printer.printEngine())
        DropCupsPageSelection(*engine);
}

// Qt's print dialog (its widgets' names): the page set of the part that
// chooses pages, CUPS's "Pages" field, and the "all pages" choice.
constexpr const char* kPageSetCombo = "pageSetCombo";
constexpr const char* kPageSetParts[] = {kPageSetCombo, "pageSetLabel"};
constexpr const char* kCupsPagesParts[] = {"pagesRadioButton", "pagesLineEdit"};
constexpr const char* kAllPages = "printAll";

// A part the dialog does not have is skipped, since these widgets depend on the platform and the
// Qt build.
void HideParts(QWidget& dialog, const char* const (&names)[2])
{
    for (const char* name : names) {
        if (auto* part = dialog.findChild<QWidget*>(QLatin1String(name)))
            part->hide();
    }
}

// Each time the dialog it watches shows (after the dialog has set up its
// widgets for that showing): "all pages" chosen, no page set, no CUPS
// "Pages" field.
class PageChoiceReset : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false on every path, so the dialog still handles the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QPrintDialog*>(watched);
        if (!dialog)
            return false;
        // The choice is reset as well as hidden, because a hidden widget keeps its value and an
        // earlier page set would otherwise still apply.
        if (auto* pageSet = dialog->findChild<QComboBox*>(QLatin1String(kPageSetCombo)))
            pageSet->setCurrentIndex(0);
        if (auto* all = dialog->findChild<QRadioButton*>(QLatin1String(kAllPages)))
            all->setChecked(true);
        HideParts(*dialog, kPageSetParts);
        // Qt 6's dialog checks that field's pages on the printer before it
        // has put them there, and so refuses every value typed.
        HideParts(*dialog, kCupsPagesParts);
        return false;
    }
};

} // namespace

QFont PrintReceivedFont()
{
    QFont font;
    font.setPointSize(kPrintPointSize);
    font.setFamily(QString::fromLatin1(kPrintFontName));
    return font;
}

std::optional<PageChoice> AskToPrintReceived(const LineStore& lines, QPrinter& printer,
                                             const PrintDialogStep& askPrinter, const QString& title)
{
    if (lines.Count() == 0)
        return std::nullopt;
    if (!askPrinter())
        return std::nullopt;
    // Taken only after the dialog was accepted; this also clears the selection from the printer,
    // so from here on the returned choice is the only record of it.
    PageChoice choice = TakePageChoice(printer);
    printer.setDocName(title);
    return choice;
}

PageChoice TakePageChoice(QPrinter& printer)
{
    PageChoice choice;
    const QPrintEngine* engine = printer.printEngine();
    const std::optional<QString> cupsRanges = engine ? CupsOption(*engine, kPageRangesOption) : std::nullopt;
    // A missing or blank option falls through to the printer's own range. If the option says 2-4
    // while the printer's range says 1-1, pages 2-4 are chosen.
    if (cupsRanges && !cupsRanges->trimmed().isEmpty()) {
        choice.pages = QPageRanges::fromString(*cupsRanges);
        // Text that gives no range leaves pages empty, which alone would mean every page; keeping
        // the text in unreadable lets callers tell the two apart.
        if (choice.pages.isEmpty())
            choice.unreadable = *cupsRanges;
    } else if (printer.printRange() == QPrinter::PageRange) {
        choice.pages = printer.pageRanges();
    }
    // Must come after both reads above, since it erases what they look at.
    ClearPageSelection(printer);
    return choice;
}

PrintedPages PrintReceivedLines(const LineStore& lines, QPrinter& printer, const QPageRanges& pages)
{
    TextPrinter job(printer, PrintReceivedFont(), pages);
    const int count = lines.Count();
    QString line;
    for (int i = 0; i < count; ++i) {
        line.clear();
        lines.ForEachCell(i, [&line](const TextCell& cell) { AppendForDisplay(line, cell.character); });
        // A false result ends the reading of lines early, but the job is still closed and its
        // counts returned.
        if (!job.WriteLine(line))
            break;
    }
    job.Close();
    return {job.PageCount(), job.PagesPrinted()};
}

QString PrintJobTitle(int channel, const QString& portName)
{
    const QString title = QStringLiteral("Zandrel - channel %1").arg(channel);
    return portName.isEmpty() ? title : title + QStringLiteral(" (") + portName + QLatin1Char(')');
}

QString PagesNotPrintedNotice(int channel, const QPageRanges& pages, int pageCount)
{
    // One range is not enough for the singular: 7-7 is one page, 7-9 is one range of several
    // pages, and 3,5 is two ranges.
    const bool onePage = pages.toRangeList().size() == 1 && pages.firstPage() == pages.lastPage();
    return QStringLiteral("channel %1: %2 %3 not printed; the display fills %4 %5")
        .arg(channel)
        .arg(onePage ? QStringLiteral("page") : QStringLiteral("pages"), pages.toString())
        .arg(pageCount)
        .arg(pageCount == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

QString UnreadablePagesNotice(int channel, const QString& range)
{
    // The range is free text, so it is filled in last; a percent marker inside it is then not
    // replaced by a later argument.
    return QStringLiteral("channel %1: nothing printed; \"%2\" is not a page range").arg(channel).arg(range);
}

PrintedPages PrintReceivedDisplay(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter,
                                  const QString& title)
{
    const std::optional<PageChoice> choice = AskToPrintReceived(lines, printer, askPrinter, title);
    // An unreadable choice has empty pages, so without this test it would print the whole display.
    if (!choice || !choice->unreadable.isEmpty())
        return {};
    return PrintReceivedLines(lines, printer, choice->pages);
}

void ConfigurePrintDialog(QPrintDialog& dialog)
{
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The dialog is the filter's parent and deletes it, so the filter needs no other owner.
    dialog.installEventFilter(new PageChoiceReset(&dialog));
}

void OfferPagesOf(QPrintDialog& dialog, const LineStore& lines)
{
    // An empty display gives 1 to 1 rather than a maximum below the minimum; 120 lines give 1 to
    // 120.
    dialog.setMinMax(1, std::max(1, lines.Count()));
}

bool ExecPrintDialog(QPrintDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
