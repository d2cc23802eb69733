#pragma once
// TQuickSendDlg: "Quick send...", the quick-send strings of F1 to F12 (F10,
// the menu key, shown but not editable)
// in one edit each. OK checks every string's escapes (SendEscapes); the
// first bad one is named in a message box, its edit gets the focus and the
// dialog stays open. Which characters a channel can send is checked when the
// key is pressed, since the two channels' sets may differ.
//
// Threads: UI thread only.
#include "app/send/QuickSendStrings.h"

#include <QDialog>

#include <array>

class QLineEdit;

class TQuickSendDlg : public QDialog {
    Q_OBJECT
public:
    explicit TQuickSendDlg(QWidget* parent);

    void SetStrings(const TQuickSendStrings& strings);
    TQuickSendStrings Strings() const;
    QLineEdit* Edit(int slot) const { return edits_[static_cast<std::size_t>(slot - 1)]; }

    // The first string with a bad escape as "F3: <why>"; empty when all parse.
    QString Problem(int* slot = nullptr) const;

    void accept() override;

private:
    std::array<QLineEdit*, TQuickSendStrings::kSlots> edits_{};
};
