#pragma once
// TextPrinter: a print job written like a text file. Each line goes below the
// previous one in the job's font, starting at the top left corner of the
// printable area; a line that does not fit below the last one starts a new
// page. Lines are printed as given: no wrapping, no header, footer or page
// numbers.
//
// Chosen pages: every page is laid out as in a print of all of them, and
// only the pages chosen (counted from the first page of that whole print) are
// drawn and handed to the printer, the first of them as the job's first page.
// Lines after the last chosen page are refused (WriteLine returns false).
//
// Lifetime: the job starts on the printer at its first chosen page: when the
// object is constructed if page 1 is chosen (as in a print of every page),
// else when the layout reaches that page. A job none of whose chosen pages is
// reached is never started: Close then writes nothing, no file and no empty
// page. Close ends a started job and hands it to the printer. A job destroyed
// without Close (stopped, after an error, or an exception of the caller) is
// aborted where the printer allows it; pages already out may stay so. A PDF
// file is written beside its name and takes the name only when Close
// finishes it, so such a job leaves no file and keeps the one that was there.
//
// Threads: any one thread for the job's lifetime (QPainter on a QPrinter),
// while no other touches the printer. Errors: a job the printer
// cannot start, a page it cannot begin, a job it cannot finish and a PDF file
// left without its end (a full disk) throw PrintOutputError; the job is then
// unusable.
#include "platform/display/GlyphLine.h"

#include <QPageRanges>
#include <QPainter>
#include <QString>

#include <stdexcept>

class QFont;
class QPrinter;

class PrintOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextPrinter {
public:
    // pages: the pages to print; none (empty): every page.
    TextPrinter(QPrinter& printer, const QFont& font, const QPageRanges& pages = QPageRanges());
    ~TextPrinter();
    TextPrinter(const TextPrinter&) = delete;
    TextPrinter& operator=(const TextPrinter&) = delete;

    // Lays the line out below the previous one and draws it when its page
    // is chosen; false, with nothing laid out, when it would fall after the
    // last chosen page.
    bool WriteLine(const QString& line);
    void Close();

    // Pages laid out so far (1 from the start), counted over the whole print.
    int PageCount() const { return pages_; }
    // Pages drawn and handed to the printer so far.
    int PagesPrinted() const { return printed_; }

private:
    bool Chosen(int page) const { return chosen_.isEmpty() || chosen_.contains(page); }
    void BeginChosenPage();
    void Open();
    [[noreturn]] void Fail(const char* what);
    void DropPartFile();

    QPrinter& printer_;
    QFont font_;
    QPageRanges chosen_;
    QString target_;   // a PDF job's file name; the printer writes partPath_
    QString partPath_;
    QPainter painter_;
    GlyphLine glyphs_;
    int lineSpacing_ = 0;
    int lineHeight_ = 0;
    int ascent_ = 0;
    int pageHeight_ = 0;
    int y_ = 0;
    int pages_ = 1;
    int printed_ = 0;
    bool drawing_ = false; // the current page is chosen
    bool open_ = false;
};
