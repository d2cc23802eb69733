#include "app/ChannelPanel.h"

#include "app/controls/CompactComboStyle.h"
#include "app/controls/Fonts.h"
#include "app/controls/EventBoundary.h"
#include "app/controls/Hints.h"
#include "app/controls/LatchButton.h"
#include "app/controls/LineSettingTables.h"
#include "app/controls/Pictures.h"
#include "app/transmit/TransmitInput.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Colors.h"
#include "serial/FSerPort.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <exception>

namespace {

// Positions of the settings panel that differ between the two channels.
struct ChannelOffsets {
    int levelLabelDtrLeft; // Label9 / Label18
    int dtrLeft;           // DTRbtn
    int printLeft;         // PrnBtn
};

constexpr ChannelOffsets kOffsets[2] = {{320, 316, 358}, {322, 318, 360}};

struct LabelPlace {
    int left;
    int top;
    const char* caption;
};

constexpr LabelPlace kLabels[9] = {
    {10, 4, "COM port"}, {108, 4, "Baudrate"}, {192, 4, "Data Bits"}, {262, 4, "Handshake"},
    {8, 48, "Connection"}, {108, 48, "Parity"}, {190, 48, "Stop Bits"}, {264, 48, "level"},
    {0, 48, "level"}, // left from kOffsets
};

const char* const kPortItems[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
// The line-setting captions (kBaudItems, kParityItems, ...) are in LineSettingTables.h.

constexpr int kComboItemHeight = 15;
constexpr char kPortHint[] = "select the desired\rComPort (1..8)|select the desired ComPort (1..8)";


template <std::size_t N>
QComboBox* MakeCombo(QWidget* parent, const QString& name, const char* const (&items)[N], QRect geometry,
                     const char* hint)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setFont(PixelFont(QStringLiteral("Arial"), 12));
    UseCompactComboStyle(*combo);
    // The style's own delegate ignores the item height; this one honours it.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    for (const char* item : items) {
        combo->addItem(QString::fromLatin1(item));
        combo->setItemData(combo->count() - 1, QSize(geometry.width(), kComboItemHeight), Qt::SizeHintRole);
    }
    combo->setMaxVisibleItems(static_cast<int>(N));
    combo->setCurrentIndex(-1);
    combo->setGeometry(geometry);
    SetHint(combo, QString::fromLatin1(hint));
    return combo;
}

LatchButton* MakeLatch(QWidget* parent, const QString& name, const char* caption, const QImage& strip,
                       int frames, QRect geometry, const char* hint)
{
    auto* button = new LatchButton(QString::fromLatin1(caption), strip, frames, LatchButton::Latching::Yes, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    SetHint(button, QString::fromLatin1(hint));
    return button;
}

TLedCheck* MakeLed(QWidget* parent, const QString& name, QRect geometry, const char* caption, int ledSize,
                   TBevelCut bevel, TColor color, int flashTime, const char* hint)
{
    auto* led = new TLedCheck(parent);
    led->setObjectName(name);
    led->setGeometry(geometry);
    led->SetCheckMode(lcNone);
    led->SetLedShape(ledCircle);
    led->SetBevelIn(bvNone);
    led->SetBevelOut(bvNone);
    led->SetBevWidth(0);
    led->SetBordWidth(0);
    led->SetFramed(false);
    led->SetColBgnd(clBtnFace);
    led->SetCaptionCol(clBlack);
    led->setFont(PixelFont(QStringLiteral("Arial"), 11));
    led->SetCaption(QString::fromLatin1(caption));
    led->SetCaptPos(caption[0] ? orTop : orRight);
    led->SetLedSize(ledSize);
    led->SetLedBevel(bevel);
    led->SetLedCol(color);
    led->SetLedFlashTime(flashTime);
    led->SetChecked(false);
    if (hint)
        SetHint(led, QString::fromLatin1(hint));
    return led;
}

QPushButton* MakeClearButton(QWidget* parent, const QString& name, const char* caption, ArrowDirection arrow,
                             QRect geometry, const char* hint)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    button->setIcon(QIcon(QPixmap::fromImage(ArrowPicture(arrow))));
    button->setIconSize(QSize(kLampSize, kLampSize));
    button->setGeometry(geometry);
    SetHint(button, QString::fromLatin1(hint));
    return button;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& name, const char* caption, QRect geometry,
                        const char* hint)
{
    auto* radio = new QRadioButton(QString::fromLatin1(caption), parent);
    radio->setObjectName(name);
    radio->setGeometry(geometry);
    SetHint(radio, QString::fromLatin1(hint));
    return radio;
}

void ConfigureDisplay(LineDisplay* display, const QString& name, QRect geometry, const char* hint)
{
    display->setObjectName(name);
    display->setGeometry(geometry);
    display->setFont(PixelFont(QStringLiteral("Courier New"), 12));
    SetHint(display, QString::fromLatin1(hint));
}

} // namespace

ChannelPanel::ChannelPanel(int channel, QWidget* parent)
    : QFrame(parent)
    , channel_(channel == 2 ? 2 : 1)
{
    setObjectName(channel_ == 1 ? QStringLiteral("Panel3") : QStringLiteral("Panel5"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setGeometry(channel_ == 1 ? 0 : 453, 0, 450, 611);
    BuildSettingsPanel();
    BuildDisplays();
    ConnectHandlers();
    BindTransmitField();
}

ChannelPanel::~ChannelPanel() = default;

QString ChannelPanel::Name(const char* base) const
{
    return QString::fromLatin1(base) + QString::number(channel_);
}

void ChannelPanel::BuildSettingsPanel()
{
    const ChannelOffsets& offsets = kOffsets[channel_ - 1];
    auto* panel = new QFrame(this);
    controls_.SettingsPanel = panel;
    panel->setObjectName(channel_ == 1 ? QStringLiteral("Panel1") : QStringLiteral("Panel2"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(1, 1, 448, 94);

    const int firstLabel = channel_ == 1 ? 1 : 10;
    for (int i = 0; i < 9; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLabels[i].caption), panel);
        label->setObjectName(QStringLiteral("Label") + QString::number(firstLabel + i));
        label->move(i == 8 ? offsets.levelLabelDtrLeft : kLabels[i].left, kLabels[i].top);
        label->adjustSize();
        controls_.Labels[static_cast<std::size_t>(i)] = label;
    }

    controls_.PortCombo = MakeCombo(panel, Name("PortCombo"), kPortItems, {6, 20, 59, 23}, kPortHint);
    controls_.BaudCombo =
        MakeCombo(panel, Name("BaudCombo"), kBaudItems, {106, 20, 71, 23}, "select the\rbaudrate|select the baudrate");
    controls_.DataBitsCombo = MakeCombo(panel, Name("DataBitsCombo"), kDataBitsItems, {188, 20, 61, 23},
                                        "select the\rbyte length|select the byte length");
    controls_.HskCombo = MakeCombo(panel, Name("HskCombo"), kHandshakeItems, {260, 20, 141, 23},
                                   "select the\rhandshake mode|select the handshake mode");
    controls_.HskCombo->setEnabled(false);
    controls_.ParityCombo = MakeCombo(panel, Name("ParityCombo"), kParityItems, {106, 64, 71, 23},
                                      "select the\rparity type|select the parity type");
    controls_.StopBitCombo = MakeCombo(panel, Name("StopBitCombo"), kStopBitItems, {188, 64, 61, 23},
                                       "select the\rstopp bit count|select the stopp bit count");

    controls_.ComPortBtn = MakeLatch(panel, Name("ComPortBtn"), "connect", ConnectorPicture(), 1, {6, 64, 83, 24},
                                     "connect/disconnect\rthe selected ComPort|connect/disconnect the selected ComPort");
    controls_.RTSbtn = MakeLatch(panel, Name("RTSbtn"), "RTS", LineSwitchStrip(), kLampFrames, {260, 64, 51, 23},
                                 "switch the\rRTS line|switch the RTS line");
    controls_.DTRbtn = MakeLatch(panel, Name("DTRbtn"), "DTR", LineSwitchStrip(), kLampFrames,
                                 {offsets.dtrLeft, 64, 51, 23}, "switch the\rDTR line|switch the DTR line");

    controls_.LEDcon = MakeLed(panel, Name("LEDcon"), {66, 19, 25, 25}, "", 11, bvLowered, clLime, 300, nullptr);
    controls_.CTSLED = MakeLed(panel, Name("CTSLED"), {408, 4, 33, 40}, "CTS", 8, bvRaised, clLime, 300,
                               "state of the\rCTS line|state of the CTS line");
    controls_.DSRLED = MakeLed(panel, Name("DSRLED"), {408, 48, 33, 40}, "DSR", 8, bvRaised, clLime, 300,
                               "state of the\rDSR line|state of the DSR line");
    controls_.BrkLed = MakeLed(panel, Name("BrkLed"), {376, 48, 33, 40}, "BRK", 8, bvRaised, clRed, 500,
                               "break\rreceived|a break was received");
}

void ChannelPanel::BuildDisplays()
{
    const ChannelOffsets& offsets = kOffsets[channel_ - 1];

    controls_.OutPutList = new LineDisplay(this);
    ConfigureDisplay(controls_.OutPutList, Name("OutPutList"), {1, 95, 448, 298}, "incoming bytes|incoming bytes");
    controls_.OutPutList->SetReadOnly(true);
    QPalette receiveColors = controls_.OutPutList->palette();
    receiveColors.setColor(QPalette::Base, ToQColor(clGray));
    receiveColors.setColor(QPalette::Text, ToQColor(clWhite));
    controls_.OutPutList->setPalette(receiveColors);
    controls_.OutPutList->viewport()->setCursor(Qt::ArrowCursor);

    controls_.ClearInpBtn = MakeClearButton(this, Name("ClearInpBtn"), "clear Rx", ArrowDirection::Up,
                                            {12, 395, 60, 20}, "clear the above\rreceiver field|clear the above receiver field");
    controls_.ClearOutputBtn =
        MakeClearButton(this, Name("ClearOutputBtn"), "clear Tx", ArrowDirection::Down, {80, 395, 60, 20},
                        "clear the below\rtransmitter field|clear the below transmitter field");

    controls_.ASCIIcheck = MakeRadio(this, Name("ASCIIcheck"), "ASCII", {150, 398, 52, 17},
                                     "switch display\rmode to ASCII|switch display mode to ASCII");
    controls_.HEXcheck = MakeRadio(this, Name("HEXcheck"), "HEX", {202, 398, 52, 17},
                                   "switch display\rmode to HEX|switch display mode to HEX");
    controls_.BothCheck = MakeRadio(this, Name("BothCheck"), "both", {250, 398, 52, 17},
                                    "switch display\rmode to ASCII+HEX|switch display mode to ASCII+HEX");
    controls_.ModeGroup = new QButtonGroup(this);
    controls_.ModeGroup->setExclusive(true);
    controls_.ModeGroup->addButton(controls_.ASCIIcheck, 0);
    controls_.ModeGroup->addButton(controls_.HEXcheck, 1);
    controls_.ModeGroup->addButton(controls_.BothCheck, 2);
    controls_.ASCIIcheck->setChecked(true);

    controls_.PrnBtn = new LatchButton(QStringLiteral("Print"), PrinterPicture(), 1, LatchButton::Latching::No, this);
    controls_.PrnBtn->setObjectName(Name("PrnBtn"));
    controls_.PrnBtn->setAutoFillBackground(false);
    controls_.PrnBtn->setGeometry(offsets.printLeft, 395, 70, 20);
    SetHint(controls_.PrnBtn, QStringLiteral("print the above\rreceiver content|print the above receiver content"));

    controls_.InputList = new LineDisplay(this);
    ConfigureDisplay(controls_.InputList, Name("InputList"), {1, 417, 448, 193},
                     "use Ctrl + 0..9 or A..F\rfor Hex input|use Ctrl + 0..9 or A..F for Hex input");
    controls_.InputList->SetReadOnly(false);
    QPalette transmitColors = controls_.InputList->palette();
    transmitColors.setColor(QPalette::Disabled, QPalette::Base, ToQColor(clWindow));
    controls_.InputList->setPalette(transmitColors);
    controls_.InputList->setEnabled(false);
    data_ = std::make_unique<ChannelData>(controls_.OutPutList->Lines(), controls_.InputList->Lines());
    // A long mode change goes on in slices between the events of the loop.
    data_->SetRebuildScheduler([this] { QTimer::singleShot(0, this, [this] { data_->ContinueRebuild(); }); });

    // Each handler runs when its button becomes selected.
    const auto onSelected = [this](QRadioButton* radio, void (ChannelPanel::*handler)()) {
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                RunReportingErrors([&] { (this->*handler)(); });
        });
    };
    onSelected(controls_.ASCIIcheck, &ChannelPanel::ASCIIcheckClick);
    onSelected(controls_.HEXcheck, &ChannelPanel::HEXcheckClick);
    onSelected(controls_.BothCheck, &ChannelPanel::BothCheckClick);
    connect(controls_.ClearInpBtn, &QPushButton::clicked, this, ReportingErrors([this] { ClearInpBtnClick(); }));
    connect(controls_.ClearOutputBtn, &QPushButton::clicked, this,
            ReportingErrors([this] { ClearOutputBtnClick(); }));
}

void ChannelPanel::ASCIIcheckClick()
{
    SetMode(0);
}

void ChannelPanel::HEXcheckClick()
{
    SetMode(1);
}

void ChannelPanel::BothCheckClick()
{
    SetMode(2);
}

void ChannelPanel::SetMode(std::uint8_t mode)
{
    data_->SetMode(mode);
    data_->Redraw();
    FocusTransmitField();
}

void ChannelPanel::ClearInpBtnClick()
{
    data_->ClearRx();
    FocusTransmitField();
}

void ChannelPanel::ClearOutputBtnClick()
{
    data_->ClearTx();
    FocusTransmitField();
}

void ChannelPanel::SelectMode(std::uint8_t mode)
{
    QAbstractButton* button = controls_.ModeGroup->button(mode);
    if (button) {
        button->setChecked(true);
        return;
    }
    controls_.ModeGroup->setExclusive(false);
    for (QAbstractButton* each : controls_.ModeGroup->buttons())
        each->setChecked(false);
    controls_.ModeGroup->setExclusive(true);
    data_->SetMode(mode);
}

void ChannelPanel::FocusTransmitField()
{
    if (controls_.InputList->isEnabled())
        controls_.InputList->setFocus();
}

void ChannelPanel::ConnectHandlers()
{
    // A line setter may raise on an open port that refuses the value; the
    // buttons' module calls catch the port's own errors, not every failure.
    const auto onActivated = [this](QComboBox* combo, void (ChannelPanel::*handler)()) {
        connect(combo, &QComboBox::activated, this, ReportingErrors([this, handler] { (this->*handler)(); }));
    };
    onActivated(controls_.PortCombo, &ChannelPanel::PortComboChange);
    onActivated(controls_.BaudCombo, &ChannelPanel::BaudComboChange);
    onActivated(controls_.ParityCombo, &ChannelPanel::ParityComboChange);
    onActivated(controls_.DataBitsCombo, &ChannelPanel::DataBitsComboChange);
    onActivated(controls_.StopBitCombo, &ChannelPanel::StopBitComboChange);
    onActivated(controls_.HskCombo, &ChannelPanel::HskComboChange);
    connect(controls_.ComPortBtn, &QToolButton::clicked, this, ReportingErrors([this] { ComPortBtnClick(); }));
    connect(controls_.RTSbtn, &QToolButton::clicked, this, ReportingErrors([this] { RTSbtnClick(); }));
    connect(controls_.DTRbtn, &QToolButton::clicked, this, ReportingErrors([this] { DTRbtnClick(); }));
}

void ChannelPanel::BindTransmitField()
{
    transmit_ = std::make_unique<TransmitInput>(
        [this](std::uint8_t b) { data_->RenderTxByte(b); }, [this](std::uint8_t b) { data_->RecordTx(b); },
        [this](std::uint8_t b) {
            if (!SerForm)
                return;
            try {
                SerForm->SendByte(channel_, b);
            } catch (const std::exception&) {
                if (!windowClosing_)
                    throw;
            }
        },
        [this] {
            if (SerForm)
                SerForm->SendBreak(channel_);
        });
    // The key-down is left unaccepted, so the field's own handling goes on;
    // the characters are always consumed. A failed send ends the key's
    // handling with the error shown.
    controls_.InputList->SetKeyHandlers(
        [this](QKeyEvent& event) { RunReportingErrors([&] { TransmitKeyDown(*transmit_, event); }); },
        [this](QKeyEvent& event) {
            event.accept();
            RunReportingErrors([&] { TransmitKeyPress(*transmit_, event); });
        });
}

void ChannelPanel::SetStatusWriter(std::function<void(const QString&)> writer)
{
    statusWriter_ = std::move(writer);
}

void ChannelPanel::SetNoticeWriter(std::function<void(const QString&)> writer)
{
    noticeWriter_ = std::move(writer);
}

void ChannelPanel::WriteNotice(const QString& text)
{
    if (noticeWriter_)
        noticeWriter_(text);
}

void ChannelPanel::RefreshPortHint()
{
    const QString port = controls_.PortCombo->currentText();
    const QString hint = QString::fromLatin1(kPortHint);
    if (port.isEmpty() || !SerForm) {
        SetHint(controls_.PortCombo, hint);
        return;
    }
    const QString device = QString::fromStdString(SerForm->DeviceFor(port.toStdString()));
    const QString line = port + QStringLiteral(" = ") + device;
    SetHint(controls_.PortCombo, ShortHint(hint) + QLatin1Char('\r') + line + QLatin1Char('|') + LongHint(hint)
                                     + QStringLiteral("; ") + line);
}

void ChannelPanel::WriteStatus(const QString& text)
{
    if (statusWriter_)
        statusWriter_(text);
}

void ChannelPanel::PortComboChange()
{
    if (SerForm)
        SerForm->SetPortName(channel_, controls_.PortCombo->currentText().toStdString());
    RefreshPortHint();
}

namespace {

// Passes the table value of the combo's selected item to the module; an
// index outside the table does nothing.
template <typename Lookup, typename Setter>
void ApplyItem(const QComboBox* combo, int channel, Lookup lookup, Setter setter)
{
    const auto value = lookup(combo->currentIndex());
    if (value && SerForm)
        (SerForm->*setter)(channel, *value);
}

} // namespace

void ChannelPanel::BaudComboChange()
{
    ApplyItem(controls_.BaudCombo, channel_, BaudRateOfItem, &TSerForm::SetBaudRate);
}

void ChannelPanel::ParityComboChange()
{
    ApplyItem(controls_.ParityCombo, channel_, ParityOfItem, &TSerForm::SetParity);
}

void ChannelPanel::DataBitsComboChange()
{
    ApplyItem(controls_.DataBitsCombo, channel_, DataBitsOfItem, &TSerForm::SetDataBits);
}

void ChannelPanel::StopBitComboChange()
{
    ApplyItem(controls_.StopBitCombo, channel_, StopBitsOfItem, &TSerForm::SetStopBits);
}

void ChannelPanel::HskComboChange()
{
    ApplyItem(controls_.HskCombo, channel_, HandshakeOfItem, &TSerForm::SetHandshake);
}

void ChannelPanel::ComPortBtnClick()
{
    if (controls_.ComPortBtn->isChecked())
        ConnectPort();
    else
        Disconnect();
}

void ChannelPanel::ConnectPort()
{
    emit ConnectionChanging();
    if (controls_.PortCombo->currentIndex() < 0) {
        SystemBeep();
        return;
    }
    if (!SerForm) {
        controls_.ComPortBtn->setChecked(false);
        SystemBeep();
        return;
    }
    SerForm->SetPortName(channel_, controls_.PortCombo->currentText().toStdString());
    if (!SerForm->OpenPort(channel_)) {
        controls_.ComPortBtn->setChecked(false);
        WriteNotice(QString::fromStdString(SerForm->OpenFailure(channel_)));
        SystemBeep();
        return;
    }
    const std::string farEnd = SerForm->FarEnd(channel_);
    farEndShown_ = !farEnd.empty();
    WriteNotice(farEndShown_ ? controls_.PortCombo->currentText() + QStringLiteral(": other programs open ")
                                   + QString::fromStdString(farEnd)
                             : QString());
    connected_ = true;
    WriteStatus(QStringLiteral("connected"));
    data_->ClearDisplays();
    controls_.LEDcon->SetChecked(true);
    controls_.LEDcon->SetLedCol(clLime);
    controls_.CTSLED->SetChecked(true);
    controls_.DSRLED->SetChecked(true);
    controls_.PortCombo->setEnabled(false);
    controls_.InputList->setEnabled(true);
    RTSbtnClick();
    DTRbtnClick();
}

void ChannelPanel::Disconnect()
{
    emit ConnectionChanging();
    connected_ = false;
    if (SerForm)
        SerForm->ClosePort(channel_);
    if (farEndShown_) {
        farEndShown_ = false;
        WriteNotice(QString());
    }
    controls_.CTSLED->SetChecked(false);
    controls_.DSRLED->SetChecked(false);
    controls_.LEDcon->SetChecked(false);
    controls_.LEDcon->SetLedCol(clRed);
    controls_.PortCombo->setEnabled(true);
    controls_.InputList->setEnabled(false);
    WriteStatus(QStringLiteral("disconnected"));
    controls_.BrkLed->SetChecked(false);
}

void ChannelPanel::DeviceLost()
{
    controls_.ComPortBtn->setChecked(false);
    Disconnect();
    SystemBeep();
}

void ChannelPanel::Reconnect()
{
    controls_.ComPortBtn->setChecked(true);
    ConnectPort();
}

void ChannelPanel::SendFailed(const std::exception& error)
{
    if (!windowClosing_)
        ReportUnhandledError(error);
}

void ChannelPanel::RTSbtnClick()
{
    if (SerForm)
        SerForm->SetRTS(channel_, controls_.RTSbtn->isChecked());
}

void ChannelPanel::DTRbtnClick()
{
    if (SerForm)
        SerForm->SetDTR(channel_, controls_.DTRbtn->isChecked());
}
