#pragma once
// TAboutBox: the program's about box. No behaviour of its own: the OK button
// (the default button) closes it with the accepted result. Created once at
// start-up, shown modally, hidden again. UI thread only.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The about box, set at start-up (null before and after the run).
extern TAboutBox* AboutBox;
