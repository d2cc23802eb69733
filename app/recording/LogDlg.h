#pragma once
// TLogDlg: asks where and how a channel's log goes: the file (typed, or
// picked with the "..." button), the format (raw: the received bytes
// exactly; text: one stamped line per event) and what to do with a file that
// exists (append to it, or replace it). OK is enabled while a file is named.
//
// Threads: the user-interface thread only.
#include "app/recording/Recording.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

struct TLogChoice {
    QString Path;
    TLogFormat Format = TLogFormat::Text;
    TRecordFile::TMode Mode = TRecordFile::TMode::Append;
};

class TLogDlg : public QDialog {
    Q_OBJECT
public:
    TLogDlg(int channel, QWidget* parent = nullptr);

    void SetChoice(const TLogChoice& choice);
    TLogChoice Choice() const;
    // Where "..." opens while no file is named; empty: the working directory.
    void SetBrowseFolder(const QString& folder) { browseFolder_ = folder; }

    QLineEdit* FileEdit = nullptr;
    QToolButton* BrowseBtn = nullptr;
    QRadioButton* RawCheck = nullptr;
    QRadioButton* TextCheck = nullptr;
    QRadioButton* AppendCheck = nullptr;
    QRadioButton* ReplaceCheck = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void BrowseBtnClick();

    QString browseFolder_;
};
