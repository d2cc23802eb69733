#pragma once
// TRawSendDlg: the pacing of "Send file...", asked after the file is chosen:
// a delay after each byte and one after each line end, in milliseconds
// (0 to 10000; 0: none). The dialog keeps the last values between showings.
//
// Threads: UI thread only.
#include "app/send/RawFileJob.h"

#include <QDialog>

class QLabel;
class QSpinBox;

class TRawSendDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxDelayMs = 10000;

    explicit TRawSendDlg(QWidget* parent);

    TRawPacing Pacing() const;
    void SetPacing(TRawPacing pacing);
    void SetFileName(const QString& name);

    QSpinBox* ByteDelay = nullptr;
    QSpinBox* LineDelay = nullptr;

private:
    QLabel* file_ = nullptr;
};
