#pragma once
// Printing to a file starts in the folder last used for it. The print
// dialog's file field (the one Qt's own dialog names "filename") is set
// before the dialog shows; a dialog without one is left alone.
//
// Threads: UI thread.
#include <QString>

class QPrintDialog;
class QPrinter;

// Puts the file the field names into folder (its name kept); nothing when
// folder is empty.
void StartPrintFileIn(QPrintDialog& dialog, const QString& folder);

// The file an accepted dialog prints to; empty for a printer.
QString PrintFileOf(const QPrinter& printer);
