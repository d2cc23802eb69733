#include "platform/print/TextPrinter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <string>

namespace {

// A new PDF file's mode (rw-r--r--), as the usual umask leaves it.
constexpr QFile::Permissions kNewFilePermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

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

TextPrinter::TextPrinter(QPrinter& printer, const QFont& font, const QPageRanges& pages)
    : printer_(printer)
    , font_(font, &printer)
    , chosen_(pages)
{
    // The layout's measures, the same before the job starts as a painter on
    // the printer has them: pages before the first chosen one are laid out
    // without a job.
    const QFontMetrics metrics(font_);
    lineSpacing_ = metrics.lineSpacing();
    lineHeight_ = metrics.height();
    ascent_ = metrics.ascent();
    pageHeight_ = printer_.height();
    if (Chosen(1))
        BeginChosenPage();
}

void TextPrinter::Open()
{
    // A FIFO or device is written as it is.
    const QFileInfo target(printer_.outputFileName());
    if (printer_.outputFormat() == QPrinter::PdfFormat && !target.filePath().isEmpty()
        && (!target.exists() || target.isFile())) {
        target_ = target.filePath();
        QTemporaryFile part(target_ + QStringLiteral(".part-XXXXXX"));
        part.setAutoRemove(false);
        if (!part.open())
            Fail("the file could not be created");
        part.setPermissions(target.exists() ? target.permissions() : kNewFilePermissions);
        partPath_ = part.fileName();
        part.close();
        printer_.setOutputFileName(partPath_);
    }
    if (!painter_.begin(&printer_)) {
        DropPartFile();
        Fail("the printer could not start the job");
    }
    open_ = true;
    painter_.setFont(font_);
    glyphs_.Use(painter_.font(), QFontMetricsF(painter_.font(), &printer_));
}

void TextPrinter::BeginChosenPage()
{
    // The job's first page comes with its start.
    if (!open_)
        Open();
    else if (!printer_.newPage())
        Fail("the printer could not begin a new page");
    ++printed_;
    drawing_ = true;
}

TextPrinter::~TextPrinter()
{
    if (open_) {
        printer_.abort();
        if (painter_.isActive())
            painter_.end();
    }
    DropPartFile();
}

void TextPrinter::DropPartFile()
{
    if (partPath_.isEmpty())
        return;
    QFile::remove(partPath_);
    partPath_.clear();
    printer_.setOutputFileName(target_);
}

bool TextPrinter::WriteLine(const QString& line)
{
    // A page always takes its first line, even one taller than the page.
    if (y_ > 0 && y_ + lineHeight_ > pageHeight_) {
        if (!chosen_.isEmpty() && pages_ >= chosen_.lastPage())
            return false;
        ++pages_;
        y_ = 0;
        drawing_ = false;
        if (Chosen(pages_))
            BeginChosenPage();
    }
    if (drawing_ && !glyphs_.Draw(painter_, QPointF(0, y_ + ascent_), line))
        painter_.drawText(0, y_ + ascent_, line);
    y_ += lineSpacing_;
    return true;
}

void TextPrinter::Close()
{
    if (!open_)
        return;
    open_ = false;
    if (!painter_.end() || printer_.printerState() == QPrinter::Error)
        Fail("the printer could not finish the job");
    if (partPath_.isEmpty())
        return;
    if (!PdfFileComplete(partPath_))
        Fail("the file could not be written in full");
    // rename(2) replaces the old file in one step.
    if (std::rename(QFile::encodeName(partPath_).constData(), QFile::encodeName(target_).constData()) != 0)
        Fail("the file could not take its name");
    partPath_.clear();
    printer_.setOutputFileName(target_);
}

void TextPrinter::Fail(const char* what)
{
    std::string message = "Print output error: ";
    message += what;
    const QString target = !target_.isEmpty()                          ? target_
                           : printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName()
                                                                          : printer_.printerName();
    if (!target.isEmpty())
        message += " (" + target.toStdString() + ")";
    throw PrintOutputError(message);
}
