#pragma once
// TSelSession: the select-session dialog. Lists the sessions of the INI file
// (the keys of section "Sessions"), lets the user choose one (OK) or delete
// others one at a time (DelBtn); the current session can be chosen but never
// deleted. A deletion erases the session's key and its section from the file
// at once and is not undone by cancelling.
//
// Created once at start-up and shown modally as often as needed; it keeps
// ChosenName between showings. It reads the current session name through the
// function given at creation and works on the given INI component, both owned
// by the main window, which outlives the dialog.
//
// Threads: the user-interface thread only. Errors: a deletion is written
// through the writer set with SetIniWriter (the window's write of the session
// file, which reports a failure); without one straight to the component.
#include "serial/ProgramIni.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TIniEditor;

class TSelSession : public QDialog {
    Q_OBJECT

public:
    TSelSession(TIniEditor& ini, std::function<QString()> currentSessionName, QWidget* parent = nullptr);

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QListWidget* SessionList = nullptr;
    QPushButton* DelBtn = nullptr;
    // Says why DelBtn is disabled while the current session is selected.
    QLabel* DelNote = nullptr;

    // The session last selected (or deleted); read after the dialog closed
    // with the OK result.
    QString ChosenName() const { return chosenName_; }

    // Writes one change of the file; failure starts the message of a failed
    // write ("The session "x" could not be deleted from").
    using TIniWriter = std::function<void(const QString& failure, const TIniEdit& edit)>;
    void SetIniWriter(TIniWriter writer) { writer_ = std::move(writer); }

    void FormShow();
    void SessionListClick();
    void DelBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowDeletable(bool deletable, bool currentSelected);

    TIniEditor& ini_;
    std::function<QString()> currentSessionName_;
    TIniWriter writer_;
    QString chosenName_;
};

// The dialog of the running program; set by the program entry when it creates
// the dialog.
extern TSelSession* SelSession;
