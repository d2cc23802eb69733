#pragma once
// Printing a receive display: its lines as plain text in 9-point
// "Courier new", one display line per printed line (its characters as shown:
// a line the width broke stays broken on paper), top to bottom and page
// after page, on the printer chosen in the print dialog. The dialog step is a
// function, so tests can stand in for the user.
//
// The user may choose pages in the dialog; the program prints those itself
// (the printer is given only them), counting pages from the first page of a
// print of every line.
//
// Threads: UI thread (PrintReceivedLines: any one thread that owns the
// printer meanwhile). Errors: PrintOutputError of the text printer device
// (the job could not start, begin a page or finish) passes to the caller; the
// lines after the failure are not printed. Printing changes no state of the
// display.
#include <QPageRanges>
#include <QString>

#include <functional>
#include <optional>

class LineStore;
class QFont;
class QPrinter;
class QPrintDialog;

// Asks the user for the printer; true when the user chose to print.
using PrintDialogStep = std::function<bool()>;

// The pages a print prints, counted from the first page of a print of the
// whole display (page 3 is the third page of that print).
struct PageChoice {
    QPageRanges pages;  // none (empty): every page
    QString unreadable; // a page range of the printer's job options that reads as none
};

// What a print did: the pages it laid out (over the whole print, up to the
// last chosen page) and those it printed.
struct PrintedPages {
    int laidOut = 0;
    int printed = 0;
};

// The printed lines' font.
QFont PrintReceivedFont();

// The Print button's steps before the job: nothing for an empty display (no
// dialog) or a cancelled dialog; when the user chose to print, the pages
// chosen, taken off the printer (TakePageChoice), and the job titled title.
std::optional<PageChoice> AskToPrintReceived(const LineStore& lines, QPrinter& printer,
                                             const PrintDialogStep& askPrinter, const QString& title = QString());

// The dialog's choice of pages made the program's own: the printer's page
// range (QPrinter::PageRange with its pageRanges()), or on a CUPS printer
// the "page-ranges" job option, which takes precedence. Afterwards the
// printer prints all pages of what it is given: no print range, and no
// "page-ranges" or "page-set" job option (CUPS would select pages of the
// chosen pages again; a page set never carries over). Other job options, the
// copies and the orientation stay: they change how the lines reach paper,
// not which lines do.
PageChoice TakePageChoice(QPrinter& printer);

// Prints the display's lines once the job is open, each read when it is
// written, on the pages chosen (none: every page): every page is laid out,
// the chosen ones are printed, and the lines after the last chosen page are
// not read. A choice that holds no page of the print starts no job: no file,
// no empty page.
PrintedPages PrintReceivedLines(const LineStore& lines, QPrinter& printer, const QPageRanges& pages = QPageRanges());

// The job's title as print queues list it: "Zandrel - channel 2 (COM8)", or
// without the port when none is chosen.
QString PrintJobTitle(int channel, const QString& portName);

// The channel's notice for a page choice that holds no page of the print:
// "channel 1: pages 7-9 not printed; the display fills 5 pages".
QString PagesNotPrintedNotice(int channel, const QPageRanges& pages, int pageCount);
// The channel's notice for a page range that reads as none.
QString UnreadablePagesNotice(int channel, const QString& range);

// The Print button's job in one go on the calling thread (the window prints
// through ReceivedPrint instead): AskToPrintReceived, then the chosen pages;
// nothing when the choice is unreadable. The job carries title.
PrintedPages PrintReceivedDisplay(const LineStore& lines, QPrinter& printer, const PrintDialogStep& askPrinter,
                                  const QString& title = QString());

// The window's print dialog: object name "PrintDialog"; of the part that
// chooses pages, "all pages" and "Pages from .. to ..", no current page, no
// selection and no page set; each showing starts from "all pages", so a page
// range or page set of an earlier job cannot carry over. CUPS's own "Pages"
// field is left out: Qt 6 refuses every value typed there.
void ConfigurePrintDialog(QPrintDialog& dialog);

// Lets the dialog's "from" and "to" take any page of a print of lines: from
// 1 to the number of lines (no page holds fewer than one).
void OfferPagesOf(QPrintDialog& dialog, const LineStore& lines);

// Runs the dialog modally; true when the user chose to print.
bool ExecPrintDialog(QPrintDialog& dialog);
