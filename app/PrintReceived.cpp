/*
 * Prints the lines of a receive display as one text job, after the user has confirmed the printer.
 * PrintReceivedDisplay decides whether to print and prepares the printer, then PrintReceivedLines
 * decodes each line from Cp1252 and writes it in order.
 */
#include "app/PrintReceived.h"

#include "platform/display/Cp1252.h"
#include "platform/display/LineStore.h"
#include "platform/print/TextPrinter.h"

#include <QFont>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>

namespace {

constexpr int kPrintPointSize = 9;
constexpr const char* kPrintFontName = "Courier new";

QFont PrintFont()
{
    QFont font;
    font.setPointSize(kPrintPointSize);
    font.setFamily(QString::fromLatin1(kPrintFontName));
    return font;
}

} // namespace

void PrintReceivedLines(const LineStore& lines, QPrinter& printer)
{
    TextPrinter job(printer, PrintFont());
    const int count = lines.Count();
    for (int i = 0; i < count; ++i)
        job.WriteLine(DecodeCp1252ForDisplay(lines.Line(i)));
    job.Close();
}

void PrintReceivedDisplay(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter)
{
    // An empty display returns before the dialog is shown.
    if (lines.Count() == 0)
        return;
    if (!askPrinter())
        return;
    // Must follow askPrinter, since the dialog can set a range: with pages 2 to 3 chosen, the
    // whole display is still printed.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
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
