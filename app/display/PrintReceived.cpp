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

namespace {

constexpr int kPrintPointSize = 9;
constexpr const char* kPrintFontName = "Courier new";

// Job options of a CUPS printer, kept by its print engine as a flat list of
// name, value pairs; Qt's print dialog puts its "Pages" and "Page Set" choices
// there, and CUPS would then print only those pages of the job.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
constexpr const char* kPageSelectionOptions[] = {"page-ranges", "page-set"};

bool SelectsPages(const QString& option)
{
    for (const char* name : kPageSelectionOptions) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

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
    if (kept.size() != options.size())
        engine.setProperty(kCupsOptions, kept);
}

void ClearPageSelection(QPrinter& printer)
{
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
    if (QPrintEngine* engine = printer.printEngine())
        DropCupsPageSelection(*engine);
}

// Qt's print dialog (its widgets' names), with the part that chooses pages:
// the "Pages" group with its page set.
constexpr const char* kPageChoiceGroup = "gbPrintRange";
constexpr const char* kPageSetCombo = "pageSetCombo";

// Hides the page part of the dialog it watches each time the dialog shows,
// with "all pages" and no page set chosen.
class PageChoiceRemover : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QPrintDialog*>(watched);
        if (!dialog)
            return false;
        if (auto* pageSet = dialog->findChild<QComboBox*>(QLatin1String(kPageSetCombo)))
            pageSet->setCurrentIndex(0);
        if (auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("printAll")))
            all->setChecked(true);
        if (auto* group = dialog->findChild<QWidget*>(QLatin1String(kPageChoiceGroup)))
            group->hide();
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

bool AskToPrintReceived(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter,
                        const QString& title)
{
    if (lines.Count() == 0)
        return false;
    if (!askPrinter())
        return false;
    ClearPageSelection(printer);
    printer.setDocName(title);
    return true;
}

void PrintReceivedLines(const LineStore& lines, QPrinter& printer)
{
    TextPrinter job(printer, PrintReceivedFont());
    const int count = lines.Count();
    QString line;
    for (int i = 0; i < count; ++i) {
        line.clear();
        lines.ForEachCell(i, [&line](const TextCell& cell) { AppendForDisplay(line, cell.character); });
        job.WriteLine(line);
    }
    job.Close();
}

QString PrintJobTitle(int channel, const QString& portName)
{
    const QString title = QStringLiteral("Zandrel - channel %1").arg(channel);
    return portName.isEmpty() ? title : title + QStringLiteral(" (") + portName + QLatin1Char(')');
}

void PrintReceivedDisplay(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter,
                          const QString& title)
{
    if (AskToPrintReceived(lines, printer, askPrinter, title))
        PrintReceivedLines(lines, printer);
}

void ConfigurePrintDialog(QPrintDialog& dialog)
{
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The dialog shows its page part again whenever a CUPS printer can
    // select pages itself; it goes once the dialog has set itself up.
    dialog.installEventFilter(new PageChoiceRemover(&dialog));
}

bool ExecPrintDialog(QPrintDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
