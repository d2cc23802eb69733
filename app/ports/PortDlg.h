#pragma once
// TPortDlg: the port dialog of the File menu's "Ports..." item. At the top,
// the serial devices the system has (stable name, kernel name, driver, USB
// maker, product and serial number), following plugging while the dialog is
// open; below, COM1 to COM8, each with the device it stands for (picked from
// the list or typed: a device path, "null-modem:COMn", "pty", ...), a note on
// what that is (missing, the console...; a long one wraps), a reconnect
// check box and a low-latency one, offered only where the row names a device
// path (what the user wants is kept while it names none), and a button for
// its RS-485 settings (TRs485Dlg), which reads what they are. OK writes
// the table to section "Ports" of the INI file (see PortMap.h); nothing typed
// is refused.
//
// Controls: "DeviceList", "PortDevice1".."PortDevice8" (editable combo boxes),
// "PortNote1".."PortNote8", "PortReconnect1".."PortReconnect8",
// "PortLowLatency1".."PortLowLatency8", "PortRs485Btn1".."PortRs485Btn8",
// "OKButton", "CancelButton".
//
// Threads: UI thread. The catalog and the watcher must outlive the dialog.
#include "app/ports/PortMap.h"
#include "platform/serial/PortOptions.h"
#include "serial/ProgramIni.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TIniEditor;
class TPortCatalog;
class TPortWatcher;

class TPortDlg : public QDialog {
    Q_OBJECT
public:
    TPortDlg(TPortCatalog& catalog, TPortWatcher* watcher, QWidget* parent = nullptr);
    ~TPortDlg() override;

    // Fills the rows from the INI file's table.
    void Load(TIniEditor& ini);
    // The rows as they stand.
    TPortMap Map() const;
    // Writes the rows to the INI file.
    void Save(TIniEditor& ini) const;

    // Lists the system's devices again, keeping what the rows hold.
    void RefreshDevices();

    // Who answers a row's RS-485 button: the port name and the settings to
    // start from in, the settings out or nullopt for a cancel. By default
    // TRs485Dlg, a child of this dialog.
    using TRs485Asker = std::function<std::optional<TRs485Settings>(const QString& port, const TRs485Settings&)>;
    void SetRs485Asker(TRs485Asker asker) { rs485Asker_ = std::move(asker); }

private:
    void BuildRows();
    void UpdateNote(int index);
    void UpdateNotes();
    void OfferDeviceOptions(int index, bool offered);
    void AskRs485(int index);
    void ShowRs485(int index);
    // A check box of a row whose wanted state it shows while offered.
    QCheckBox* AddOptionBox(const QString& name, int index, std::array<bool, kPortMapCount>& wanted);

    TPortCatalog& catalog_;
    TPortWatcher* watcher_;
    int subscription_ = 0;
    std::vector<TPortEntry> found_;
    QTreeWidget* deviceList_ = nullptr;
    std::array<QComboBox*, kPortMapCount> devices_{};
    std::array<QLabel*, kPortMapCount> notes_{};
    std::array<QCheckBox*, kPortMapCount> reconnects_{};
    std::array<bool, kPortMapCount> reconnectWanted_{}; // all true at creation
    std::array<QCheckBox*, kPortMapCount> lowLatencies_{};
    std::array<bool, kPortMapCount> lowLatencyWanted_{};
    std::array<QPushButton*, kPortMapCount> rs485Buttons_{};
    std::array<QString, kPortMapCount> rs485_{}; // the stored text, as TPortMapRow
    TRs485Asker rs485Asker_;
};

// Shows the dialog modally over parent with the table of ini; OK saves it
// through write (the window's write of the session file, which reports a
// failure). True when the user chose OK and the table was written.
bool RunPortDlg(QWidget* parent, TPortCatalog& catalog, TPortWatcher* watcher, TIniEditor& ini,
                const std::function<bool(const TIniEdit&)>& write);
