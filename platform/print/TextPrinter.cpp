#include "platform/print/TextPrinter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <QString>

#include <string>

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
