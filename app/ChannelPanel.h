#pragma once
// One channel half of the main window (Panel3 for channel 1, Panel5 for
// channel 2) and what its controls do. The controls themselves, with their
// names, places and looks, are made by ChannelControls::Build. The channel's
// display mode and buffers live here, with the handlers of the mode buttons
// and the clear buttons, of the line-setting combos, the connect, RTS and DTR
// buttons, and the transmit field's key handling, which sends what is typed
// through SendAsTyped; the port is driven through the channel port module
// (SerForm) and the connection state written through the status writer the
// window gives.
//
// Threads: UI thread only. Errors: the combo handlers and the transmit
// field's sends can raise EComPort; where Qt runs a handler (a user's choice,
// a click, a key) an error is shown once and goes no further. A send that
// fails once the window is closing is dropped without a word.
#include "app/ChannelControls.h"
#include "app/display/ChannelData.h"
#include "app/send/EnterSends.h"

#include "platform/serial/ComTypes.h"

#include <QFrame>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class ReceiveHold;
class TChannelSender;
class QComboBox;
class TSerForm;
class TransmitInput;
struct TSendChannel;

class ChannelPanel : public QFrame {
    Q_OBJECT
public:
    // channel is 1 (left half) or 2 (right half).
    ChannelPanel(int channel, QWidget* parent);
    ~ChannelPanel() override;

    int Channel() const { return channel_; }
    const ChannelControls& Controls() const { return controls_; }
    ChannelData& Data() { return *data_; }
    const ChannelData& Data() const { return *data_; }

    // Display-mode radio buttons: run when the button becomes selected. Set
    // the mode, redraw both displays from the buffers, focus the transmit
    // field when it is enabled.
    void ASCIIcheckClick();
    void HEXcheckClick();
    void BothCheckClick();

    // "clear Rx" / "clear Tx": empty one display and its buffer.
    void ClearInpBtnClick();
    void ClearOutputBtnClick();

    // The channel's character set and ANSI escape choice (program options,
    // not session keys). A change redraws both displays from the buffers as a
    // mode change does; typed characters go out in the character set.
    CharacterSet Charset() const { return data_->Options().characterSet; }
    void SetCharset(CharacterSet set);
    AnsiEscapes Escapes() const { return data_->Options().escapes; }
    void SetEscapes(AnsiEscapes escapes);

    // Holding the receive display (Scroll Lock there, the View menu); while
    // held, the notice panel leads with the hold text.
    ReceiveHold& Hold() { return *hold_; }

    // Selects the radio button of `mode` (which runs its handler when it was
    // not selected); a mode without a button deselects all three and only
    // sets the mode.
    void SelectMode(std::uint8_t mode);

    // Line-setting combo boxes, bound to the user's choice of an item
    // (selecting an item from code runs none of them). An index outside the
    // item table does nothing; the port combo sets the channel's PortName.
    // The rate box's "other..." passes its custom rate (none: nothing); the
    // user's choice of it asks for the rate first (RateCombo).
    // The setters may raise EComPort on an open port that refuses a value;
    // before the error goes on, the channel's notice names the setting and
    // what the port kept, and the combo boxes show the settings it kept.
    void PortComboChange();
    void BaudComboChange();
    void ParityComboChange();
    void DataBitsComboChange();
    void StopBitComboChange();
    void HskComboChange();

    // The latching buttons, run after the click toggled them: connect or
    // disconnect on the connect button's new state; drive RTS / DTR from
    // their buttons' state at once.
    void ComPortBtnClick();
    void RTSbtnClick();
    void DTRbtnClick();

    // The disconnect sequence as the connect button's release runs it:
    // close the port, LEDs dark, port combo enabled, transmit field
    // disabled, status "disconnected". The button itself is not touched.
    void Disconnect();
    // Whether the last connect opened the port and no disconnect followed.
    bool Connected() const { return connected_; }

    // The channel's device vanished: the connect button springs up, the
    // disconnect sequence runs and a beep sounds.
    void DeviceLost();

    // Sending failed while bytes waited, or a disconnect dropped them: the
    // error is shown once, unless the window is closing.
    void SendFailed(const std::exception& error);
    // The connect button goes down and the connect sequence runs, as if the
    // user had pressed it (a device that came back).
    void Reconnect();

    // Sends bytes as typed keys do: each is drawn in the transmit field (in
    // the channel's display mode) and recorded in the transmitted-data
    // buffer, then they are sent in order through the channel port module
    // (SendBytes), behind the bytes already waiting there. Never waits: what
    // the port cannot take yet waits in the module's transmit queue. The
    // bytes are raw: no key meaning is applied (a CR is one byte; Enter's
    // CR LF is the key handling's). Works whether or not the field is
    // enabled. Errors: on a closed port EComPort is raised at the first byte;
    // every byte stays drawn and recorded and the rest are not sent. A write
    // that fails later, while bytes wait, reaches SendFailed. While the window
    // closes a failure is dropped without a word. Without a channel port
    // module the bytes are only drawn and recorded.
    void SendAsTyped(std::span<const std::uint8_t> bytes);

    // The transmit field's key handling: the bytes of each key go to the
    // channel's sender, which hands them to SendAsTyped at once, or behind a
    // paste or file that is sending.
    TransmitInput& Transmit() { return *transmit_; }
    // Pastes, files and typed keys, in order (app/send).
    TChannelSender& Sender() { return *sender_; }
    // What Enter (and a pasted line end) sends.
    TEnterSends EnterSends() const { return enterSends_; }
    void SetEnterSends(TEnterSends value);
    // The channel as the Send menu drives it.
    TSendChannel SendChannel();

    // Where the channel's connection state is written (a status panel).
    void SetStatusWriter(std::function<void(const QString&)> writer);
    // Where a sentence about the channel's port goes (a wide status panel):
    // why the last connect failed, until the next connect; while connected,
    // where other programs reach the port's far end (a pseudo-terminal) and
    // a rate the device did not make as asked ("COM3: asked 3500000 Bd, the
    // adapter runs 3000000 Bd"), after the connect and every line setting.
    void SetNoticeWriter(std::function<void(const QString&)> writer);
    void WriteNotice(const QString& text);

    // The port box's hint names the device its current COM stands for.
    void RefreshPortHint();

    // Set while the window closes: bytes still waiting when the close takes
    // the port away end quietly, the bytes no longer mattering.
    // A paste or file still sending ends without a word.
    void SetWindowClosing(bool closing);

signals:
    // A connect or disconnect sequence begins.
    void ConnectionChanging();

private:
    void SetMode(std::uint8_t mode);
    void SetTextOptions(const TextOptions& options);
    void FocusTransmitField();
    void ConnectHandlers();
    // The user's choice in the rate box: "other..." asks for its rate first.
    void BaudComboChosen();
    void BindTransmitField();
    void ConnectPort();
    void WriteStatus(const QString& text);
    // The sentences about the open port, in the notice, after lead: where
    // other programs reach its far end, a rate its device did not make as
    // asked, low latency its driver refused.
    void ShowPortNotices(const QString& lead = {});
    // Shows the port's notices again when it goes out of scope, a line
    // setting having been applied (or refused) meanwhile.
    class NoticeRefresh {
    public:
        explicit NoticeRefresh(ChannelPanel& panel)
            : panel_(panel)
        {
        }
        ~NoticeRefresh();
        // A sentence put before the port's notices (a refused setting).
        void Lead(QString sentence) { lead_ = std::move(sentence); }
        NoticeRefresh(const NoticeRefresh&) = delete;
        NoticeRefresh& operator=(const NoticeRefresh&) = delete;

    private:
        ChannelPanel& panel_;
        QString lead_;
    };
    // Passes the table value of combo's selected item to the module through
    // setter, as field of the line settings; an index outside the table does
    // nothing.
    template <typename Value>
    void ApplyLineItem(const QComboBox* combo, std::optional<Value> (*lookup)(int), Value TLineSettings::*field,
                       void (TSerForm::*setter)(int, Value));
    // Names the refused setting before the port's notices and shows the
    // settings the port kept in the combo boxes.
    void ShowRefusedSetting(const TLineSettings& asked, NoticeRefresh& refresh);
    void ShowNotice();

    int channel_;
    ChannelControls controls_;
    std::unique_ptr<ChannelData> data_;
    std::unique_ptr<TransmitInput> transmit_;
    std::unique_ptr<TChannelSender> sender_;
    TEnterSends enterSends_ = kEnterSendsDefault;
    ReceiveHold* hold_ = nullptr;
    QString notice_; // the latest notice, shown after the hold text
    std::function<void(const QString&)> statusWriter_;
    std::function<void(const QString&)> noticeWriter_;
    bool connected_ = false;
    bool portNoticesShown_ = false;   // the notice is about the open port (ShowPortNotices)
    bool windowClosing_ = false;
};
