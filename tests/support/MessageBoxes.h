#pragma once
// Answers the message boxes an action opens: a 1 ms timer finds each one as
// the active modal widget, records it and presses its OK button.
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

struct SeenBoxes {
    int count = 0;
    QString text;   // of the last box
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool windowVisible = false;   // whether window was visible while the last box was open
    const QWidget* parent = nullptr; // of the last box
};

// Runs action; every message box it opens is recorded and dismissed with OK.
// window: may be null; its visibility is recorded with each box.
SeenBoxes DismissBoxesDuring(const std::function<void()>& action, const QWidget* window = nullptr);
