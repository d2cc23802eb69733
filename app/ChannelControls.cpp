/*
 * Builds the widgets of one channel half from fixed tables and pixel positions and returns them as
 * a struct of pointers. Build frames the half and then fills one ChannelControls in three steps:
 * the settings panel, the displays with their buttons, and last the accessible names, which
 * dereference pointers set by the first two. The Make helpers each create one widget under the
 * parent they are given, so Qt's parent ownership deletes it and the struct owns nothing. The
 * channel must be 1 or 2, because it picks a row of the offset table and becomes the suffix of the
 * object names.
 */
#include "app/ChannelControls.h"

#include "app/controls/Accessibility.h"
#include "app/controls/CompactComboStyle.h"
#include "app/controls/Fonts.h"
#include "app/controls/Hints.h"
#include "app/controls/LatchButton.h"
#include "app/controls/LineSettingTables.h"
#include "app/controls/Pictures.h"
#include "app/controls/RadioGroupFocus.h"
#include "app/controls/RateCombo.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Colors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// Positions of the settings panel that differ between the two channels.
struct ChannelOffsets {
    int levelLabelDtrLeft; // Label9 / Label18
    int dtrLeft;           // DTRbtn
    int printLeft;         // PrnBtn
};

// Row 0 is channel 1 and row 1 channel 2, in the order of the fields above. Channel 2 has all
// three positions two pixels further right, for instance its DTR button at 318 instead of 316.
constexpr ChannelOffsets kOffsets[2] = {{320, 316, 358}, {322, 318, 360}};

// Pixel position inside the settings panel, which is the label's parent, and a caption that is
// read as Latin-1.
struct LabelPlace {
    int left;
    int top;
    const char* caption;
};

// The row number is also the label's place in Labels and is added to the channel's first label
// number, so reordering rows renames widgets. Row 4, "Connection", becomes Label5 on channel 1 and
// Label14 on channel 2.
constexpr LabelPlace kLabels[9] = {
    {10, 4, "COM port"}, {108, 4, "Baudrate"}, {192, 4, "Data Bits"}, {262, 4, "Handshake"},
    {8, 48, "Connection"}, {108, 48, "Parity"}, {190, 48, "Stop Bits"}, {264, 48, "level"},
    {0, 48, "level"}, // left from kOffsets
};

// These are values as well as captions: ChannelPanel passes the text of the selected item to the
// port module as the port name.
const char* const kPortItems[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
// The line-setting captions (kBaudItems, kParityItems, ...) are in LineSettingTables.h.

constexpr int kComboItemHeight = 15;

// Taking the array by reference lets the compiler deduce its length N, so the item count can't
// disagree with the table. The Combo parameter is there for the baud rate box, whose pointer must
// be a RateCombo; the other boxes use the default.
template <typename Combo = QComboBox, std::size_t N>
Combo* MakeCombo(QWidget* parent, const QString& name, const QString& spokenName, const char* const (&items)[N],
                 QRect geometry, const char* hint)
{
    auto* combo = new Combo(parent);
    combo->setObjectName(name);
    // Named before it has items: the first change of an item already makes
    // Qt ask for the box's accessibility interface, which is then kept.
    combo->setAccessibleName(spokenName);
    combo->setEditable(false);
    combo->setFont(PixelFont(QStringLiteral("Arial"), 12));
    UseCompactComboStyle(*combo);
    // The style's own delegate ignores the item height; this one honours it.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    for (const char* item : items) {
        combo->addItem(QString::fromLatin1(item));
        // count() - 1 is the row just added. The item delegate takes the row height from this size
        // hint, so each row needs its own.
        combo->setItemData(combo->count() - 1, QSize(geometry.width(), kComboItemHeight), Qt::SizeHintRole);
    }
    // The open list has room for all N rows, so it needs no scrolling.
    combo->setMaxVisibleItems(static_cast<int>(N));
    // Qt selects the first item added to an empty box, so the selection is removed after the loop.
    // The box then starts blank, and ConnectPort takes an index below 0 to mean that no port was
    // chosen.
    combo->setCurrentIndex(-1);
    combo->setGeometry(geometry);
    SetHint(combo, QString::fromLatin1(hint));
    return combo;
}

// For buttons that hold a state: ChannelPanel later reads isChecked() on them as the wanted
// connection, RTS or DTR state. The Print button holds none and is therefore not made here.
LatchButton* MakeLatch(QWidget* parent, const QString& name, const char* caption, const QImage& strip,
                       int frames, QRect geometry, const char* hint)
{
    auto* button = new LatchButton(QString::fromLatin1(caption), strip, frames, LatchButton::Latching::Yes, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    SetHint(button, QString::fromLatin1(hint));
    return button;
}

// The LED starts unchecked and without bevels or a border of its own. The caption may be empty but
// not null, since its first character is read; the hint may be null.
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
    // An empty caption has the terminating zero as its first character and gets orRight, as LEDcon
    // does; "CTS" gets orTop.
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

// The arrow points towards the display the button empties: up for the receive display above the
// button row, down for the transmit field below it.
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

// The button is neither selected nor grouped here; BuildDisplays puts the three into one group and
// selects the first.
QRadioButton* MakeRadio(QWidget* parent, const QString& name, const char* caption, QRect geometry,
                        const char* hint)
{
    auto* radio = new QRadioButton(QString::fromLatin1(caption), parent);
    radio->setObjectName(name);
    radio->setGeometry(geometry);
    SetHint(radio, QString::fromLatin1(hint));
    return radio;
}

// Sets what both displays have in common. Read-only state, colours and enabling differ between
// them and are left to BuildDisplays. The fixed-pitch font keeps the characters of different lines
// in columns.
void ConfigureDisplay(LineDisplay* display, const QString& name, QRect geometry, const char* hint)
{
    display->setObjectName(name);
    display->setGeometry(geometry);
    display->setFont(PixelFont(QStringLiteral("Courier New"), 12));
    SetHint(display, QString::fromLatin1(hint));
}

// What a screen reader calls a control of the channel: "channel 1 baud rate".
// Both halves hold the same controls, so the name says which.
QString SpokenName(int channel, const char* what)
{
    return QStringLiteral("channel %1 ").arg(channel) + QLatin1String(what);
}

// A control's object name: its base name with the channel's number.
QString Named(const char* base, int channel)
{
    // "PortCombo" with channel 2 gives "PortCombo2".
    return QString::fromLatin1(base) + QString::number(channel);
}

// Everything made here is a child of the panel, so the coordinates count from the panel's corner
// and not from the half's.
void BuildSettingsPanel(ChannelControls& controls, int channel, QFrame& half)
{
    const auto name = [channel](const char* base) { return Named(base, channel); };
    const auto spoken = [channel](const char* what) { return SpokenName(channel, what); };
    const ChannelOffsets& offsets = kOffsets[channel - 1];
    auto* panel = new QFrame(&half);
    controls.SettingsPanel = panel;
    panel->setObjectName(channel == 1 ? QStringLiteral("Panel1") : QStringLiteral("Panel2"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    // One pixel in from the half's corner and 448 of its 450 pixels wide, which leaves the half's
    // one-pixel raised frame visible on both sides.
    panel->setGeometry(1, 1, 448, 94);

    // The label numbers run on across the channels: 1 to 9 for the first, 10 to 18 for the second.
    const int firstLabel = channel == 1 ? 1 : 10;
    for (int i = 0; i < 9; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLabels[i].caption), panel);
        label->setObjectName(QStringLiteral("Label") + QString::number(firstLabel + i));
        // Row 8 is the "level" caption above the DTR button. Its left of 0 in the table is never
        // used; the offsets put it at 320 or 322, four pixels right of the button's own left edge.
        label->move(i == 8 ? offsets.levelLabelDtrLeft : kLabels[i].left, kLabels[i].top);
        // No layout manages the panel, so the label has to be given the size of its caption here.
        label->adjustSize();
        controls.Labels[static_cast<std::size_t>(i)] = label;
    }

    // Unless a tab order is set explicitly, Qt moves the focus in the order the widgets are made,
    // so rearranging these calls changes how the Tab key walks through the panel.
    controls.PortCombo =
        MakeCombo(panel, name("PortCombo"), spoken("COM port"), kPortItems, {6, 20, 59, 23}, kPortComboHint);
    controls.BaudCombo = MakeCombo<RateCombo>(panel, name("BaudCombo"), spoken("baud rate"), kBaudItems,
                                              {106, 20, 71, 23}, "select the\rbaudrate|select the baudrate");
    controls.DataBitsCombo = MakeCombo(panel, name("DataBitsCombo"), spoken("data bits"), kDataBitsItems,
                                       {188, 20, 61, 23}, "select the\rbyte length|select the byte length");
    controls.HskCombo = MakeCombo(panel, name("HskCombo"), spoken("handshake"), kHandshakeItems,
                                  {260, 20, 141, 23}, "select the\rhandshake mode|select the handshake mode");
    // The box stays visible, but a user can't choose in it, so its handler in ChannelPanel gets no
    // user input while this holds.
    controls.HskCombo->setEnabled(false);
    controls.ParityCombo = MakeCombo(panel, name("ParityCombo"), spoken("parity"), kParityItems, {106, 64, 71, 23},
                                     "select the\rparity type|select the parity type");
    controls.StopBitCombo = MakeCombo(panel, name("StopBitCombo"), spoken("stop bits"), kStopBitItems,
                                      {188, 64, 61, 23}, "select the\rstopp bit count|select the stopp bit count");

    controls.ComPortBtn = MakeLatch(panel, name("ComPortBtn"), "connect", ConnectorPicture(), 1, {6, 64, 83, 24},
                                     "connect/disconnect\rthe selected ComPort|connect/disconnect the selected ComPort");
    controls.RTSbtn = MakeLatch(panel, name("RTSbtn"), "RTS", LineSwitchStrip(), kLampFrames, {260, 64, 51, 23},
                                 "switch the\rRTS line|switch the RTS line");
    controls.DTRbtn = MakeLatch(panel, name("DTRbtn"), "DTR", LineSwitchStrip(), kLampFrames,
                                 {offsets.dtrLeft, 64, 51, 23}, "switch the\rDTR line|switch the DTR line");

    // Sits directly beside the port box, which ends at x = 65, and so has neither caption nor
    // hint. The lime is only its first colour: Disconnect turns it red and ConnectPort lime again.
    controls.LEDcon = MakeLed(panel, name("LEDcon"), {66, 19, 25, 25}, "", 11, bvLowered, clLime, 300, nullptr);
    controls.CTSLED = MakeLed(panel, name("CTSLED"), {408, 4, 33, 40}, "CTS", 8, bvRaised, clLime, 300,
                               "state of the\rCTS line|state of the CTS line");
    controls.DSRLED = MakeLed(panel, name("DSRLED"), {408, 48, 33, 40}, "DSR", 8, bvRaised, clLime, 300,
                               "state of the\rDSR line|state of the DSR line");
    // Set apart from the other LEDs by its red colour and a flash time of 500 instead of 300.
    controls.BrkLed = MakeLed(panel, name("BrkLed"), {376, 48, 33, 40}, "BRK", 8, bvRaised, clRed, 500,
                               "break\rreceived|a break was received");
}

// Stacks the half below the settings panel with fixed tops, so a changed height must be carried
// through everything beneath it. The receive display ends at 95 + 298 = 393, the button row starts
// at 395, and the transmit field ends at 417 + 193 = 610, inside the half's 611.
void BuildDisplays(ChannelControls& controls, int channel, QFrame& half)
{
    const auto name = [channel](const char* base) { return Named(base, channel); };
    const ChannelOffsets& offsets = kOffsets[channel - 1];

    controls.OutPutList = new LineDisplay(&half);
    ConfigureDisplay(controls.OutPutList, name("OutPutList"), {1, 95, 448, 298}, "incoming bytes|incoming bytes");
    controls.OutPutList->SetReadOnly(true);
    // The palette is copied, changed and set back, because a widget takes new colours only through
    // setPalette. Without a colour group, setColor covers the active, inactive and disabled states
    // alike.
    QPalette receiveColors = controls.OutPutList->palette();
    receiveColors.setColor(QPalette::Base, ToQColor(clGray));
    receiveColors.setColor(QPalette::Text, ToQColor(clWhite));
    controls.OutPutList->setPalette(receiveColors);
    // Set on the viewport, since that is the widget under the mouse inside the display.
    controls.OutPutList->viewport()->setCursor(Qt::ArrowCursor);

    controls.ClearInpBtn = MakeClearButton(&half, name("ClearInpBtn"), "clear Rx", ArrowDirection::Up,
                                            {12, 395, 60, 20}, "clear the above\rreceiver field|clear the above receiver field");
    controls.ClearOutputBtn =
        MakeClearButton(&half, name("ClearOutputBtn"), "clear Tx", ArrowDirection::Down, {80, 395, 60, 20},
                        "clear the below\rtransmitter field|clear the below transmitter field");

    controls.ASCIIcheck = MakeRadio(&half, name("ASCIIcheck"), "ASCII", {150, 398, 52, 17},
                                     "switch display\rmode to ASCII|switch display mode to ASCII");
    controls.HEXcheck = MakeRadio(&half, name("HEXcheck"), "HEX", {202, 398, 52, 17},
                                   "switch display\rmode to HEX|switch display mode to HEX");
    controls.BothCheck = MakeRadio(&half, name("BothCheck"), "both", {250, 398, 52, 17},
                                    "switch display\rmode to ASCII+HEX|switch display mode to ASCII+HEX");
    controls.ModeGroup = new QButtonGroup(&half);
    controls.ModeGroup->setExclusive(true);
    // The ids must equal the mode numbers the click handlers of ChannelPanel set, because
    // SelectMode finds a button by its mode.
    controls.ModeGroup->addButton(controls.ASCIIcheck, 0);
    controls.ModeGroup->addButton(controls.HEXcheck, 1);
    controls.ModeGroup->addButton(controls.BothCheck, 2);
    // Matches the mode 0 that ChannelData starts with. ChannelPanel connects its handlers only
    // after Build returns, so this selection triggers no redraw.
    controls.ASCIIcheck->setChecked(true);
    EnterAtSelectedButton(*controls.ModeGroup);

    // Built directly because printing is a single action: the button must not stay down as those
    // from MakeLatch do.
    controls.PrnBtn = new LatchButton(QStringLiteral("Print"), PrinterPicture(), 1, LatchButton::Latching::No, &half);
    controls.PrnBtn->setObjectName(name("PrnBtn"));
    controls.PrnBtn->setAutoFillBackground(false);
    controls.PrnBtn->setGeometry(offsets.printLeft, 395, 70, 20);
    SetHint(controls.PrnBtn, QStringLiteral("print the above\rreceiver content|print the above receiver content"));

    controls.InputList = new LineDisplay(&half);
    ConfigureDisplay(controls.InputList, name("InputList"), {1, 417, 448, 193},
                     "use Ctrl + 0..9 or A..F\rfor Hex input|use Ctrl + 0..9 or A..F for Hex input");
    controls.InputList->SetReadOnly(false);
    QPalette transmitColors = controls.InputList->palette();
    // Only the disabled group is changed, so the colours of an enabled field stay as they were.
    // The field is in that group whenever the channel is not connected.
    transmitColors.setColor(QPalette::Disabled, QPalette::Base, ToQColor(clWindow));
    controls.InputList->setPalette(transmitColors);
    // ConnectPort enables the field once the port is open, and Disconnect disables it again.
    controls.InputList->setEnabled(false);
}

// Names for a screen reader: the half is "channel N"; the LEDs and displays,
// which have no caption of their own, say what they show (the combo boxes
// are named as they are made).
void NameForAccessibility(ChannelControls& controls, int channel, QFrame& half)
{
    half.setAccessibleName(QStringLiteral("channel %1").arg(channel));
    controls.LEDcon->setAccessibleName(SpokenName(channel, "connection"));
    controls.CTSLED->setAccessibleName(SpokenName(channel, "CTS"));
    controls.DSRLED->setAccessibleName(SpokenName(channel, "DSR"));
    controls.BrkLed->setAccessibleName(SpokenName(channel, "break"));
    controls.OutPutList->setAccessibleName(SpokenName(channel, "receive display"));
    controls.InputList->setAccessibleName(SpokenName(channel, "transmit field"));
    // ConnectPort checks both of these LEDs whatever the lines are doing, so their checked state
    // says that the channel is connected and not whether the line is on.
    ShowLineStateByColour(*controls.CTSLED);
    ShowLineStateByColour(*controls.DSRLED);
}

} // namespace

// Any channel but 1 gets the name and place of the right half, yet the offset table has just two
// rows, so the caller must pass 1 or 2. ChannelPanel limits the number before it calls.
ChannelControls ChannelControls::Build(int channel, QFrame& half)
{
    half.setObjectName(channel == 1 ? QStringLiteral("Panel3") : QStringLiteral("Panel5"));
    half.setFrameStyle(QFrame::Panel | QFrame::Raised);
    half.setLineWidth(1);
    // The left half ends at 450 and the right one starts at 453, which leaves a gap of three
    // pixels.
    half.setGeometry(channel == 1 ? 0 : 453, 0, 450, 611);
    ChannelControls controls;
    BuildSettingsPanel(controls, channel, half);
    BuildDisplays(controls, channel, half);
    NameForAccessibility(controls, channel, half);
    return controls;
}
