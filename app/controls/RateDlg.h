#pragma once
// TRateDlg: the small dialog behind a rate box's "other..." item. It asks
// for any whole rate from kMinCustomBaudRate to kMaxCustomBaudRate bit/s.
// OK with anything else (0, letters, a rate too high) keeps the dialog open,
// beeps and says what is wanted; Cancel gives no rate.
//
// Controls: "RateEdit", "RateProblem" (the sentence about a refused rate),
// "OKButton", "CancelButton".
//
// Threads: UI thread only.
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

// The rate text stands for: decimal digits (blanks around them allowed)
// naming a rate the port takes; nullopt otherwise.
std::optional<unsigned> ParseCustomRate(const QString& text);

class TRateDlg : public QDialog {
    Q_OBJECT
public:
    // start: the rate the field offers first (0: an empty field).
    TRateDlg(unsigned start, QWidget* parent);

    // The rate accepted with OK.
    unsigned Rate() const { return rate_; }

    void accept() override;

    // Runs the dialog; the rate chosen, or nullopt when it was cancelled.
    static std::optional<unsigned> Ask(unsigned start, QWidget* parent);

private:
    QLineEdit* edit_ = nullptr;
    QLabel* problem_ = nullptr;
    unsigned rate_ = 0;
};
