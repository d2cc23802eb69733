/*
 * Redirects the print dialog's file field to a given folder and tells which file a PDF print goes
 * to.
 */
#include "app/print/PrintFileFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

void StartPrintFileIn(QPrintDialog& dialog, const QString& folder)
{
    if (folder.isEmpty())
        return;
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!field)
        return;
    // Only the last path part survives: "/a/out.pdf" with folder "/b" becomes "/b/out.pdf".
    QString name = QFileInfo(field->text()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("print.pdf");
    field->setText(QDir(folder).filePath(name));
}

QString PrintFileOf(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}
