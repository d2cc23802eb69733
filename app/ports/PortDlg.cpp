/*
 * Lets the user edit the port map: a list of the devices found, and below it one row per port with
 * its device, a note, two options and an RS-485 button. The rows live in parallel arrays indexed
 * by the port's number from zero, and the wanted options are kept apart from what the check boxes
 * show. Load fills the rows from the settings, and Map gathers them again for Save and for the
 * null-modem notes. RefreshDevices reads the catalog at the start and whenever the watcher calls,
 * keeping the text in each row. Every change of a device's text runs through UpdateNotes, which
 * also decides which options a row offers.
 */
#include "app/ports/PortDlg.h"

#include "platform/ports/PortCatalog.h"
#include "platform/ports/PortWatcher.h"
#include "app/controls/OkCancelButtons.h"
#include "app/ports/Rs485Dlg.h"
#include "platform/serial/DeviceKinds.h"
#include "serial/Rs485Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// RefreshDevices fills the cells by number, 0 for the device up to 6 for the note, so a column
// moved here must move there too.
const QStringList kListColumns = {
    QStringLiteral("Device"),  QStringLiteral("Kernel name"), QStringLiteral("Driver"), QStringLiteral("Vendor"),
    QStringLiteral("Product"), QStringLiteral("Serial"),      QStringLiteral("Note")};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A path the termios kind opens, the one kind without a prefix.
bool IsDevicePath(const QString& device)
{
    return DeviceKindOf(device.toStdString()).Prefix[0] == '\0';
}
}

TPortDlg::TPortDlg(TPortCatalog& catalog, TPortWatcher* watcher, QWidget* parent)
    : QDialog(parent)
    , catalog_(catalog)
    , watcher_(watcher)
{
    setObjectName(QStringLiteral("PortDlg"));
    // Set before BuildRows, which takes the boxes' first state from this array.
    reconnectWanted_.fill(true);
    setWindowTitle(QStringLiteral("Ports"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Serial devices found on this machine:"), this));
    deviceList_ = new QTreeWidget(this);
    deviceList_->setObjectName(QStringLiteral("DeviceList"));
    deviceList_->setRootIsDecorated(false);
    deviceList_->setHeaderLabels(kListColumns);
    deviceList_->setMinimumSize(640, 120);
    layout->addWidget(deviceList_);

    BuildRows();

    layout->addWidget(MakeOkCancelButtons(*this));

    // Needs the rows from BuildRows, as it refills each row's combo box. The subscription comes
    // last, so a call from the watcher finds the dialog complete.
    RefreshDevices();
    if (watcher_)
        subscription_ = watcher_->Subscribe([this] { RefreshDevices(); });
}

TPortDlg::~TPortDlg()
{
    // The callback holds this dialog's pointer, so it must be withdrawn before the dialog is gone.
    if (watcher_)
        watcher_->Unsubscribe(subscription_);
}

void TPortDlg::BuildRows()
{
    // Row 0 holds the headings, so port index i sits in grid row i + 1. Object names count from 1
    // as well: index 0 gives PortDevice1. Column 2, the notes, has no heading.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Port"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("stands for"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("reconnect when it returns"), this), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("low latency"), this), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("RS-485"), this), 0, 5);
    for (int i = 0; i < kPortMapCount; ++i) {
        const QString number = QString::number(i + 1);
        grid->addWidget(new QLabel(PortMapName(i), this), i + 1, 0);
        auto* device = new QComboBox(this);
        device->setObjectName(QStringLiteral("PortDevice") + number);
        device->setEditable(true);
        // Text typed and confirmed with Enter stays in the edit field without becoming an item of
        // the list.
        device->setInsertPolicy(QComboBox::NoInsert);
        device->setMinimumWidth(320);
        // An empty field stands for the port's default, which UpdateNote describes in its place.
        device->lineEdit()->setPlaceholderText(PortMapDefault(i));
        // A null-modem row's note depends on its partner's row.
        connect(device, &QComboBox::currentTextChanged, this, [this] { UpdateNotes(); });
        grid->addWidget(device, i + 1, 1);
        auto* note = new QLabel(this);
        note->setObjectName(QStringLiteral("PortNote") + number);
        note->setMinimumWidth(380);
        // A long note takes a second line rather than being cut.
        note->setWordWrap(true);
        grid->addWidget(note, i + 1, 2);
        QCheckBox* reconnect = AddOptionBox(QStringLiteral("PortReconnect"), i, reconnectWanted_);
        grid->addWidget(reconnect, i + 1, 3);
        QCheckBox* lowLatency = AddOptionBox(QStringLiteral("PortLowLatency"), i, lowLatencyWanted_);
        lowLatency->setToolTip(QStringLiteral("asks the driver to deliver what arrives at once (ASYNC_LOW_LATENCY)"));
        grid->addWidget(lowLatency, i + 1, 4);
        auto* rs485 = new QPushButton(this);
        rs485->setObjectName(QStringLiteral("PortRs485Btn") + number);
        connect(rs485, &QPushButton::clicked, this, [this, i] { AskRs485(i); });
        grid->addWidget(rs485, i + 1, 5);
        // Stored before the call below, because ShowRs485 finds the button through this array.
        rs485Buttons_[static_cast<std::size_t>(i)] = rs485;
        ShowRs485(i);
        devices_[static_cast<std::size_t>(i)] = device;
        notes_[static_cast<std::size_t>(i)] = note;
        reconnects_[static_cast<std::size_t>(i)] = reconnect;
        lowLatencies_[static_cast<std::size_t>(i)] = lowLatency;
    }
    // The cast is unchecked: it relies on the constructor having given the dialog a QVBoxLayout
    // before it calls BuildRows.
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

// The box's handler keeps a reference to wanted, so the array must live as long as the box; both
// callers pass a member of the dialog.
QCheckBox* TPortDlg::AddOptionBox(const QString& name, int index, std::array<bool, kPortMapCount>& wanted)
{
    auto* box = new QCheckBox(this);
    box->setObjectName(name + QString::number(index + 1));
    box->setChecked(wanted[static_cast<std::size_t>(index)]);
    // What the user wants is kept while the row names no device.
    connect(box, &QCheckBox::toggled, this, [index, box, &wanted](bool on) {
        // OfferDeviceOptions disables a box before it clears the tick, so a toggle of a disabled
        // box is the dialog's doing and is not taken as the user's wish.
        if (box->isEnabled())
            wanted[static_cast<std::size_t>(index)] = on;
    });
    return box;
}

void TPortDlg::ShowRs485(int index)
{
    const auto i = static_cast<std::size_t>(index);
    const QString& text = rs485_[i];
    QPushButton* button = rs485Buttons_[i];
    // The tool tip carries the stored text as it is, so a setting that cannot be parsed can still
    // be read there.
    button->setToolTip(text);
    if (text.isEmpty()) {
        button->setText(QStringLiteral("as the driver has it..."));
        return;
    }
    const auto settings = ParseRs485(text.toStdString());
    if (!settings)
        button->setText(QStringLiteral("cannot be read..."));
    else
        button->setText(settings->Enabled ? QStringLiteral("on...") : QStringLiteral("off..."));
}

void TPortDlg::AskRs485(int index)
{
    const auto i = static_cast<std::size_t>(index);
    // Empty or unreadable text starts the dialog from default settings. The stored text is
    // replaced only when a choice is accepted, so cancelling keeps even an unreadable one.
    const TRs485Settings start = ParseRs485(rs485_[i].toStdString()).value_or(TRs485Settings{});
    const QString port = PortMapName(index);
    const auto chosen = rs485Asker_ ? rs485Asker_(port, start) : TRs485Dlg::Ask(port, start, this);
    if (!chosen)
        return;
    rs485_[i] = QString::fromStdString(Rs485Text(*chosen));
    ShowRs485(index);
}

void TPortDlg::RefreshDevices()
{
    // Kept as a member because UpdateNote describes devices from this list on later text changes
    // too.
    found_ = catalog_.List();
    deviceList_->clear();
    for (const TPortEntry& entry : found_) {
        // Built with the tree as its parent, the item adds itself to the list and belongs to it;
        // the next clear() deletes it.
        auto* item = new QTreeWidgetItem(deviceList_);
        item->setText(0, Q(entry.PreferredName()));
        item->setText(1, Q(entry.KernelName));
        item->setText(2, Q(entry.Driver));
        item->setText(3, Q(entry.Vendor));
        item->setText(4, Q(entry.Product));
        item->setText(5, Q(entry.Serial));
        item->setText(6, entry.Console ? QStringLiteral("system console, never opened") : QString());
    }
    for (int column = 0; column < deviceList_->columnCount(); ++column)
        deviceList_->resizeColumnToContents(column);
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        QComboBox* device = devices_[i];
        const QString kept = device->currentText();
        // Clearing and refilling would otherwise report text changes and run UpdateNotes on rows
        // that are half done. One call after the loop covers them all.
        const QSignalBlocker quiet(device);
        device->clear();
        for (const TPortEntry& entry : found_)
            device->addItem(Q(entry.PreferredName()));
        for (const TDeviceKind* kind : DeviceKinds()) {
            if (kind->ListedAs)
                device->addItem(QLatin1String(kind->ListedAs));
        }
        // Adding items to an empty combo box selects the first one. Dropping that selection and
        // putting the old text back keeps what the user typed, even if the device is no longer
        // listed.
        device->setCurrentIndex(-1);
        device->setEditText(kept);
    }
    UpdateNotes();
}

void TPortDlg::UpdateNotes()
{
    // UpdateNote changes labels and check boxes but no device text, so it does not set off another
    // round of this.
    for (int i = 0; i < kPortMapCount; ++i)
        UpdateNote(i);
}

void TPortDlg::UpdateNote(int index)
{
    const auto i = static_cast<std::size_t>(index);
    const QString text = devices_[i]->currentText().trimmed();
    const QString device = text.isEmpty() ? PortMapDefault(index) : text;
    // Judged by the default when the field is empty, so a port left at a device path still offers
    // its options. It comes before the call to Map() below, which reads whether the low latency
    // box is enabled.
    OfferDeviceOptions(index, IsDevicePath(device));
    if (text.isEmpty()) {
        notes_[i]->setText(QStringLiteral("default: ") + DescribePortDevice(device, found_));
        return;
    }
    // The whole map is handed over because the note on a null-modem link depends on the partner's
    // row as well.
    notes_[i]->setText(DescribePortDevice(text, found_) + NullModemLinkNote(Map(), index));
}

// Only a device comes back after it was unplugged, and only a device's
// driver has a low-latency mode: the virtual and network kinds have neither.
void TPortDlg::OfferDeviceOptions(int index, bool offered)
{
    const auto i = static_cast<std::size_t>(index);
    QCheckBox* reconnect = reconnects_[i];
    // Enabling must come before ticking. With the wish true and the row changed to a virtual kind,
    // the box is greyed and then cleared, and AddOptionBox's handler ignores the change. Back on a
    // device, the box is enabled and ticked again from the wish. In the other order the clearing
    // would overwrite the wish with false.
    reconnect->setEnabled(offered);
    reconnect->setChecked(offered && reconnectWanted_[i]);
    reconnect->setToolTip(offered ? QString()
                                  : QStringLiteral("only a device reconnects when it is plugged in again"));
    QCheckBox* lowLatency = lowLatencies_[i];
    lowLatency->setEnabled(offered);
    lowLatency->setChecked(offered && lowLatencyWanted_[i]);
}

void TPortDlg::Load(TIniEditor& ini)
{
    const TPortMap map = LoadPortMap(ini);
    for (std::size_t i = 0; i < map.size(); ++i) {
        // A changed text runs UpdateNotes at once, while this row's options still hold their
        // former values and the later rows are not loaded yet.
        devices_[i]->setEditText(map[i].Device);
        reconnectWanted_[i] = map[i].Reconnect;
        lowLatencyWanted_[i] = map[i].LowLatency;
        rs485_[i] = map[i].Rs485;
        ShowRs485(static_cast<int>(i));
    }
    // Brings the boxes in line with the wishes just loaded, and is needed also where a row's text
    // stayed the same and so reported no change.
    UpdateNotes();
}

TPortMap TPortDlg::Map() const
{
    TPortMap map;
    for (std::size_t i = 0; i < map.size(); ++i) {
        // An empty field is kept empty rather than replaced by the default's name.
        map[i].Device = devices_[i]->currentText().trimmed();
        // Taken from the wish and not from the box, so it survives while the row names no device.
        // Low latency, in contrast, comes out false as long as its box is disabled.
        map[i].Reconnect = reconnectWanted_[i];
        // Asked only of a device's driver.
        map[i].LowLatency = lowLatencyWanted_[i] && lowLatencies_[i]->isEnabled();
        map[i].Rs485 = rs485_[i];
    }
    return map;
}

void TPortDlg::Save(TIniEditor& ini) const
{
    SavePortMap(ini, Map());
}

// Fills the dialog from ini and returns false without calling write when the user cancels.
// Otherwise the result is that of write, which gets an edit that stores the rows in whichever
// editor it is given. The edit refers to the local dialog, so write must run it before returning
// and must not keep it.
bool RunPortDlg(QWidget* parent, TPortCatalog& catalog, TPortWatcher* watcher, TIniEditor& ini,
                const std::function<bool(const TIniEdit&)>& write)
{
    TPortDlg dialog(catalog, watcher, parent);
    dialog.Load(ini);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return write([&dialog](TIniEditor& editor) { dialog.Save(editor); });
}
