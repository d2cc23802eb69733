#pragma once
// The OK and Cancel buttons of the program's small dialogs, named
// "OKButton" and "CancelButton" and bound to the dialog's accept (which a
// dialog may override to check its input first) and reject.
//
// Threads: UI thread only.
#include <QDialogButtonBox>

class QDialog;

// The buttons, children of dialog, for the caller to place.
QDialogButtonBox* MakeOkCancelButtons(QDialog& dialog);
