#pragma once
// Printing a receive display: its lines as plain text in 9-point
// "Courier new", one display line per printed line (its characters as shown:
// a line the width broke stays broken on paper), top to bottom and page
// after page, on the printer chosen in the print dialog. The dialog step is a
// function, so tests can stand in for the user.
//
// Threads: UI thread (PrintReceivedLines: any one thread that owns the
// printer meanwhile). Errors: PrintOutputError of the text printer device
// (the job could not start, begin a page or finish) passes to the caller; the
// lines after the failure are not printed. Printing changes no state of the
// display.
#include <QString>

#include <functional>

class LineStore;
class QFont;
class QPrinter;
class QPrintDialog;

// Asks the user for the printer; true when the user chose to print.
using PrintDialogStep = std::function<bool()>;

// The printed lines' font.
QFont PrintReceivedFont();

// The Print button's steps before the job: false for an empty display (no
// dialog) or a cancelled dialog; true when the user chose to print, with the
// dialog's page choices cleared (see PrintReceivedDisplay) and the job
// titled title.
bool AskToPrintReceived(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter,
                        const QString& title = QString());

// Prints every line the display holds once the job is open, each read when it
// is written.
void PrintReceivedLines(const LineStore& lines, QPrinter& printer);

// The job's title as print queues list it: "Zandrel - channel 2 (COM8)", or
// without the port when none is chosen.
QString PrintJobTitle(int channel, const QString& portName);

// The Print button's job in one go on the calling thread (the window prints
// through ReceivedPrint instead): nothing for an empty display (no dialog); otherwise the
// dialog step, and when it is accepted all lines, whatever pages the dialog
// chose: its print range, and on a CUPS printer its "page-ranges" and
// "page-set" job options, are cleared (other job options stay, and so do
// the copies and the orientation: they change how the lines reach paper,
// not which lines do). The job carries title.
void PrintReceivedDisplay(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter,
                          const QString& title = QString());

// The window's print dialog: object name "PrintDialog", without the part
// that chooses pages (every page prints): no page range, current page or
// selection, and no page set; each showing starts from "all pages", so a
// page set of an earlier job cannot carry over.
void ConfigurePrintDialog(QPrintDialog& dialog);

// Runs the dialog modally; true when the user chose to print.
bool ExecPrintDialog(QPrintDialog& dialog);
