#pragma once
// TSessNameDlg: the new-session dialog. Asks for a session name; OK accepts
// a name of at least 3 characters that the INI file can hold (see
// SessionNameProblem) and closes with the OK result; otherwise an error
// message box says why ("name too short (at least 3 characters)") and the
// dialog stays open with the text unchanged.
//
// Created once at start-up and shown modally as often as needed; the edit
// keeps its text between showings, so a new showing offers the last name.
//
// Threads: the user-interface thread only.
#include "platform/ini/ProfileEncoding.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TSessNameDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSessNameDlg(QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLineEdit* SessEdit = nullptr;

    // The last name accepted; read after the dialog closed with the OK result.
    QString NewName() const { return newName_; }
    // How the sessions' file holds names: which characters a name may use.
    void SetNameEncoding(ProfileEncoding encoding) { nameEncoding_ = encoding; }

    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString newName_;
    ProfileEncoding nameEncoding_ = ProfileEncoding::Latin1;
};

// The frame both session dialogs share: object name, caption, fixed client
// size with a dialog border, face colour clBtnFace.
void SetUpSessionDialog(QDialog& dialog, const char* name, const QString& caption, QSize clientSize);

// The dialog of the running program; set by the program entry when it creates
// the dialog.
extern TSessNameDlg* SessNameDlg;
