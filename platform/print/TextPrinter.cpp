#include "platform/print/TextPrinter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <QString>

#include <string>

namespace {

// How far from its end a PDF file carries its end-of-file marker.
constexpr qint64 kPdfTailBytes = 1024;

// Qt's PDF engine ignores write errors of its output file (a full disk, a
// size limit), so a finished job is checked on the file itself: it must end
// with the end-of-file marker the engine writes last. Targets that are not
// regular files cannot be read back and pass.
bool PdfFileComplete(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (!file.seek(size > kPdfTailBytes ? size - kPdfTailBytes : 0))
        return false;
    return file.readAll().contains("%%EOF");
}

} // namespace

TextPrinter::TextPrinter(QPrinter& printer, const QFont& font)
    : printer_(printer)
{
    if (!painter_.begin(&printer_))
        Fail("the printer could not start the job");
    open_ = true;
    pages_ = 1;
    painter_.setFont(font);
    const QFontMetrics metrics = painter_.fontMetrics();
    lineSpacing_ = metrics.lineSpacing();
    lineHeight_ = metrics.height();
    ascent_ = metrics.ascent();
    pageHeight_ = printer_.height();
}

TextPrinter::~TextPrinter()
{
    if (!open_)
        return;
    printer_.abort();
    if (painter_.isActive())
        painter_.end();
}

void TextPrinter::WriteLine(const QString& line)
{
    // A page always takes its first line, even one taller than the page.
    if (y_ > 0 && y_ + lineHeight_ > pageHeight_) {
        if (!printer_.newPage())
            Fail("the printer could not begin a new page");
        ++pages_;
        y_ = 0;
    }
    painter_.drawText(0, y_ + ascent_, line);
    y_ += lineSpacing_;
}

void TextPrinter::Close()
{
    if (!open_)
        return;
    open_ = false;
    if (!painter_.end() || printer_.printerState() == QPrinter::Error)
        Fail("the printer could not finish the job");
    if (printer_.outputFormat() == QPrinter::PdfFormat && !PdfFileComplete(printer_.outputFileName()))
        Fail("the file could not be written in full");
}

void TextPrinter::Fail(const char* what)
{
    std::string message = "Print output error: ";
    message += what;
    const QString target = printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName()
                                                                          : printer_.printerName();
    if (!target.isEmpty())
        message += " (" + target.toStdString() + ")";
    throw PrintOutputError(message);
}
