#pragma once
// ChannelControls: the widgets of one channel half and the one place that
// makes them. Build lays out a half (Panel3 for channel 1, Panel5 for
// channel 2): the settings panel with its labels, the line-setting combo
// boxes, the connect, RTS and DTR buttons and the LEDs; the receive display,
// the clear and print buttons, the display-mode radio buttons and the
// transmit field. It gives each control its object name with the channel's
// suffix ("PortCombo1", "Label10"...), caption, items, geometry, font,
// colours, hint, initial state and the name a screen reader reads
// ("channel 1 baud rate"), and connects no handler: what the controls do is
// ChannelPanel's.
//
// Threads: UI thread only. Errors: none of its own.
#include "app/controls/RateCombo.h"

#include <array>

class LatchButton;
class LineDisplay;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TLedCheck;

// The port combo box's own hint, before ChannelPanel adds the device its
// current port stands for.
inline constexpr char kPortComboHint[] = "select the desired\rComPort (1..8)|select the desired ComPort (1..8)";

// The controls of one channel half; the widgets belong to the half.
struct ChannelControls {
    QFrame* SettingsPanel = nullptr;           // Panel1 / Panel2
    std::array<QLabel*, 9> Labels{};           // Label1..Label9 / Label10..Label18
    QComboBox* PortCombo = nullptr;
    RateCombo* BaudCombo = nullptr;
    QComboBox* DataBitsCombo = nullptr;
    QComboBox* HskCombo = nullptr;
    QComboBox* ParityCombo = nullptr;
    QComboBox* StopBitCombo = nullptr;
    LatchButton* ComPortBtn = nullptr;
    LatchButton* RTSbtn = nullptr;
    LatchButton* DTRbtn = nullptr;
    TLedCheck* LEDcon = nullptr;
    TLedCheck* CTSLED = nullptr;
    TLedCheck* DSRLED = nullptr;
    TLedCheck* BrkLed = nullptr;
    LineDisplay* OutPutList = nullptr;         // receive display
    LineDisplay* InputList = nullptr;          // transmit field
    QPushButton* ClearInpBtn = nullptr;
    QPushButton* ClearOutputBtn = nullptr;
    QRadioButton* ASCIIcheck = nullptr;
    QRadioButton* HEXcheck = nullptr;
    QRadioButton* BothCheck = nullptr;
    QButtonGroup* ModeGroup = nullptr;         // the three radio buttons, ids 0..2 the modes
    QToolButton* PrnBtn = nullptr;

    // Makes the controls of channel 1 (left) or 2 (right) as children of
    // half, and names, frames and places half itself.
    static ChannelControls Build(int channel, QFrame& half);
};
