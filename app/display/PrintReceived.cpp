#include "app/display/PrintReceived.h"

#include "platform/display/Cp1252.h"
#include "platform/display/LineStore.h"
#include "platform/print/TextPrinter.h"

#include <QFont>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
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

} // namespace

QFont PrintReceivedFont()
{
    QFont font;
    font.setPointSize(kPrintPointSize);
    font.setFamily(QString::fromLatin1(kPrintFontName));
    return font;
}

bool AskToPrintReceived(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter)
{
    if (lines.Count() == 0)
        return false;
    if (!askPrinter())
        return false;
    ClearPageSelection(printer);
    return true;
}

void PrintReceivedLines(const LineStore& lines, QPrinter& printer)
{
    TextPrinter job(printer, PrintReceivedFont());
    const int count = lines.Count();
    for (int i = 0; i < count; ++i)
        job.WriteLine(DecodeCp1252ForDisplay(lines.Line(i)));
    job.Close();
}

void PrintReceivedDisplay(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter)
{
    if (AskToPrintReceived(lines, printer, askPrinter))
        PrintReceivedLines(lines, printer);
}

void ConfigurePrintDialog(QPrintDialog& dialog)
{
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
}

bool ExecPrintDialog(QPrintDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
