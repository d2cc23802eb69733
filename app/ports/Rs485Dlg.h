#pragma once
// TRs485Dlg: the RS-485 settings of one COM, from the port dialog: the mode
// on or off, the RTS level while sending and after sending, the delays
// before and after sending (0 to kMaxRs485DelayMs ms) and whether the
// receiver stays on while sending. OK gives the settings, Cancel none.
//
// Controls: "Rs485Enabled", "RtsOnSend" and "RtsAfterSend" (items "high",
// "low"), "DelayBefore", "DelayAfter" (spin boxes), "RxDuringTx",
// "OKButton", "CancelButton".
//
// Threads: UI thread only.
#include "platform/serial/PortOptions.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QSpinBox;

class TRs485Dlg : public QDialog {
    Q_OBJECT
public:
    TRs485Dlg(const QString& portName, const TRs485Settings& start, QWidget* parent = nullptr);

    TRs485Settings Settings() const;

    // Shows the dialog modally; the settings on OK.
    static std::optional<TRs485Settings> Ask(const QString& portName, const TRs485Settings& start, QWidget* parent);

private:
    void UpdateEnabled();

    QCheckBox* enabled_ = nullptr;
    QComboBox* rtsOnSend_ = nullptr;
    QComboBox* rtsAfterSend_ = nullptr;
    QSpinBox* delayBefore_ = nullptr;
    QSpinBox* delayAfter_ = nullptr;
    QCheckBox* rxDuringTx_ = nullptr;
};
