#pragma once
// TextPrinter: a print job written like a text file. Each line goes below the
// previous one in the job's font, starting at the top left corner of the
// printable area; a line that does not fit below the last one starts a new
// page. Lines are printed as given: no wrapping, no header, footer or page
// numbers.
//
// Lifetime: constructing the object starts the job on the printer, Close ends
// it and hands it to the printer. A job destroyed without Close (stopped,
// after an error, or an exception of the caller) is aborted where the printer
// allows it; pages already out may stay so. A PDF file is written beside its
// name and takes the name only when Close finishes it, so such a job leaves
// no file and keeps the one that was there.
//
// Threads: any one thread for the job's lifetime (QPainter on a QPrinter),
// while no other touches the printer. Errors: a job the printer
// cannot start, a page it cannot begin, a job it cannot finish and a PDF file
// left without its end (a full disk) throw PrintOutputError; the job is then
// unusable.
#include "platform/display/GlyphLine.h"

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
    TextPrinter(QPrinter& printer, const QFont& font);
    ~TextPrinter();
    TextPrinter(const TextPrinter&) = delete;
    TextPrinter& operator=(const TextPrinter&) = delete;

    void WriteLine(const QString& line);
    void Close();

    // Pages begun so far (1 once the job is open).
    int PageCount() const { return pages_; }

private:
    [[noreturn]] void Fail(const char* what);
    void DropPartFile();

    QPrinter& printer_;
    QString target_;   // a PDF job's file name; the printer writes partPath_
    QString partPath_;
    QPainter painter_;
    GlyphLine glyphs_;
    int lineSpacing_ = 0;
    int lineHeight_ = 0;
    int ascent_ = 0;
    int pageHeight_ = 0;
    int y_ = 0;
    int pages_ = 0;
    bool open_ = false;
};
