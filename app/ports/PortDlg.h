#pragma once
// TPortDlg: the port dialog of the File menu's "Ports..." item. At the top,
// the serial devices the system has (stable name, kernel name, driver, USB
// maker, product and serial number), following plugging while the dialog is
// open; below, COM1 to COM8, each with the device it stands for (picked from
// the list or typed: a device path, "null-modem:COMn", "pty", ...), a note on
// what that is (missing, the console...; a long one wraps), a reconnect
// check box and a low-latency one, offered only where the row names a device
// path (what the user wants is kept while it names none). OK writes
// the table to section "Ports" of the INI file (see PortMap.h); nothing typed
// is refused.
//
// Controls: "DeviceList", "PortDevice1".."PortDevice8" (editable combo boxes),
// "PortNote1".."PortNote8", "PortReconnect1".."PortReconnect8",
// "PortLowLatency1".."PortLowLatency8", "OKButton", "CancelButton".
//
// Threads: UI thread. The catalog and the watcher must outlive the dialog.
#include "app/ports/PortMap.h"
#include "serial/ProgramIni.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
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

private:
    void BuildRows();
    void UpdateNote(int index);
    void UpdateNotes();
    void OfferDeviceOptions(int index, bool offered);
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
};

// Shows the dialog modally over parent with the table of ini; OK saves it
// through write (the window's write of the session file, which reports a
// failure). True when the user chose OK and the table was written.
bool RunPortDlg(QWidget* parent, TPortCatalog& catalog, TPortWatcher* watcher, TIniEditor& ini,
                const std::function<bool(const TIniEdit&)>& write);
