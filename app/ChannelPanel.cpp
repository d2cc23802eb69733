/*
 * Runs one channel half: it ties the controls to handlers that pass the user's choices to the port
 * module SerForm, and keeps displays, LEDs, notices and status in step with the connection. Typed
 * bytes go from the transmit field through TransmitInput to the sender, whose way out is
 * SendAsTyped, which draws, records and sends them. SerForm may be null; the handlers then leave
 * the port alone. The connect button's checked state is what the user asked for, while connected_
 * is what was reached, and ConnectPort, Disconnect and DeviceLost bring the two together.
 */
#include "app/ChannelPanel.h"

#include "app/ReceiveHold.h"
#include "app/controls/EventBoundary.h"
#include "app/controls/Hints.h"
#include "app/controls/LatchButton.h"
#include "app/controls/LineSettingTables.h"
#include "app/controls/RateCombo.h"
#include "app/send/ChannelSender.h"
#include "app/send/SendMenu.h"
#include "app/transmit/TransmitInput.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Colors.h"
#include "platform/serial/EComPort.h"
#include "platform/serial/LineSettingTable.h"
#include "platform/system/ErrorLine.h"
#include "serial/FSerPort.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <exception>

// Every number but 2 becomes channel 1, which keeps Build within its two-row tables. Build reads
// channel_, so that member must be declared ahead of controls_: members are initialised in the
// order of their declaration.
ChannelPanel::ChannelPanel(int channel, QWidget* parent)
    : QFrame(parent)
    , channel_(channel == 2 ? 2 : 1)
    , controls_(ChannelControls::Build(channel_, *this))
{
    data_ = std::make_unique<ChannelData>(controls_.OutPutList->Lines(), controls_.InputList->Lines());
    // ANSI colours are drawn where the palette suits them: on the grey.
    controls_.OutPutList->SetShowsStyles(true);
    // A long mode change goes on in slices between the events of the loop.
    data_->SetRebuildScheduler([this] { QTimer::singleShot(0, this, [this] { data_->ContinueRebuild(); }); });
    hold_ = new ReceiveHold(*data_, *controls_.OutPutList, this);
    // The hold's text shares the line with the notice, so a change of it rewrites the line and
    // leaves notice_ as it is.
    connect(hold_, &ReceiveHold::TextChanged, this, [this] { ShowNotice(); });
    ConnectHandlers();
    BindTransmitField();
}

// Defined here, where the classes held by unique_ptr are complete types, which their deletion
// needs.
ChannelPanel::~ChannelPanel() = default;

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

// The mode is stored first because Redraw draws in the stored mode. Bytes already on the displays
// change too, as they are drawn again from the buffers.
void ChannelPanel::SetMode(std::uint8_t mode)
{
    data_->SetMode(mode);
    data_->Redraw();
    FocusTransmitField();
}

void ChannelPanel::SetCharset(CharacterSet set)
{
    // Works on a copy of the current options, so changing the character set keeps the escape
    // setting.
    TextOptions options = data_->Options();
    options.characterSet = set;
    SetTextOptions(options);
}

void ChannelPanel::SetEscapes(AnsiEscapes escapes)
{
    TextOptions options = data_->Options();
    options.escapes = escapes;
    SetTextOptions(options);
}

void ChannelPanel::SetTextOptions(const TextOptions& options)
{
    // Typing gets the character set even if the options are unchanged; the comparison below only
    // saves a needless redraw of both displays.
    transmit_->SetCharset(options.characterSet);
    if (options == data_->Options())
        return;
    data_->SetOptions(options);
    data_->Redraw();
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

// With a button for the mode, selecting it fires toggled, and that handler stores the mode and
// redraws. Modes 0 to 2 go that way; a mode of 5 has no button and ends with all three deselected.
void ChannelPanel::SelectMode(std::uint8_t mode)
{
    QAbstractButton* button = controls_.ModeGroup->button(mode);
    if (button) {
        button->setChecked(true);
        return;
    }
    // An exclusive group won't let its selected button be deselected, so the rule is lifted for
    // the loop. The toggled signals this causes carry false, which the handlers ignore.
    controls_.ModeGroup->setExclusive(false);
    for (QAbstractButton* each : controls_.ModeGroup->buttons())
        each->setChecked(false);
    controls_.ModeGroup->setExclusive(true);
    // Only stores the mode; showing the buffers in it takes a Redraw.
    data_->SetMode(mode);
}

void ChannelPanel::FocusTransmitField()
{
    // The field is disabled while the channel is not connected, and the focus then stays where it
    // is.
    if (controls_.InputList->isEnabled())
        controls_.InputList->setFocus();
}

void ChannelPanel::ConnectHandlers()
{
    // Each handler runs when its button becomes selected.
    const auto onSelected = [this](QRadioButton* radio, void (ChannelPanel::*handler)()) {
        // A change of mode sends toggled twice, from the button going off and the one going on;
        // testing for on runs one handler per change. Unlike clicked, toggled also answers the
        // setChecked in SelectMode.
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

    // A line setter may raise on an open port that refuses the value; the
    // buttons' module calls catch the port's own errors, not every failure.
    const auto onActivated = [this](QComboBox* combo, void (ChannelPanel::*handler)()) {
        // The activated signal also comes when the item already shown is picked again, which lets
        // BaudComboChosen ask for another rate while the "other" item is selected.
        connect(combo, &QComboBox::activated, this, ReportingErrors([this, handler] { (this->*handler)(); }));
    };
    onActivated(controls_.PortCombo, &ChannelPanel::PortComboChange);
    onActivated(controls_.BaudCombo, &ChannelPanel::BaudComboChosen);
    onActivated(controls_.ParityCombo, &ChannelPanel::ParityComboChange);
    onActivated(controls_.DataBitsCombo, &ChannelPanel::DataBitsComboChange);
    onActivated(controls_.StopBitCombo, &ChannelPanel::StopBitComboChange);
    onActivated(controls_.HskCombo, &ChannelPanel::HskComboChange);
    // Qt flips a checkable button before it sends clicked, so these handlers read isChecked() as
    // the state the user now wants.
    connect(controls_.ComPortBtn, &QToolButton::clicked, this, ReportingErrors([this] { ComPortBtnClick(); }));
    connect(controls_.RTSbtn, &QToolButton::clicked, this, ReportingErrors([this] { RTSbtnClick(); }));
    connect(controls_.DTRbtn, &QToolButton::clicked, this, ReportingErrors([this] { DTRbtnClick(); }));
}

void ChannelPanel::BindTransmitField()
{
    // The sender reaches the port and the panel only through these callbacks. Each one looks at
    // SerForm when it is called, so a null port module counts as nothing waiting and nothing
    // dropped.
    TChannelSender::TPort port;
    port.Line.Send = [this](std::span<const std::uint8_t> bytes) { SendAsTyped(bytes); };
    port.Line.Waiting = [this] { return SerForm ? SerForm->SendWaiting(channel_) : std::size_t{0}; };
    port.DropWaiting = [this] { return SerForm ? SerForm->DropWaiting(channel_) : std::size_t{0}; };
    port.Notice = [this](const QString& text) { WriteNotice(text); };
    sender_ = std::make_unique<TChannelSender>(std::move(port));
    // Typing goes through the sender rather than straight to SendAsTyped, as the sender is also
    // what carries a paste or a file.
    const auto type = [this](std::span<const std::uint8_t> bytes) { sender_->Type(bytes); };
    const auto sendBreak = [this] {
        if (SerForm)
            SerForm->SendBreak(channel_);
    };
    transmit_ = std::make_unique<TransmitInput>(type, sendBreak);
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

void ChannelPanel::SendAsTyped(std::span<const std::uint8_t> bytes)
{
    // All are drawn and recorded before any is sent, so that a failed send
    // leaves the field showing every byte it was given.
    for (std::uint8_t b : bytes)
        data_->RenderTxByte(b);
    for (std::uint8_t b : bytes)
        data_->RecordTx(b);
    // Without a port module the bytes are still shown and recorded; only the sending is left out.
    if (!SerForm)
        return;
    try {
        SerForm->SendBytes(channel_, bytes.data(), bytes.size());
    } catch (const std::exception&) {
        // While the window closes, a failed send ends here quietly; at other times the exception
        // goes on to the caller.
        if (!windowClosing_)
            throw;
    }
}

void ChannelPanel::SetEnterSends(TEnterSends value)
{
    // Kept for the getter in SendChannel, while the Enter key itself follows the bytes handed to
    // transmit_.
    enterSends_ = value;
    transmit_->SetEnterBytes(EnterBytes(value));
}

TSendChannel ChannelPanel::SendChannel()
{
    // The result holds plain pointers and callbacks that capture this panel, so it must not be
    // used after the panel is gone. Connection, Enter setting and character set are functions so
    // that a caller gets the value of the moment, not that of this call.
    TSendChannel result;
    result.Sender = sender_.get();
    result.Field = controls_.InputList;
    result.Connected = [this] { return connected_; };
    result.EnterSends = [this] { return enterSends_; };
    result.SetEnterSends = [this](TEnterSends value) { SetEnterSends(value); };
    result.Charset = [this] { return Charset(); };
    return result;
}

void ChannelPanel::SetWindowClosing(bool closing)
{
    // Mutes failed sends and the dropped-bytes report from now on. Passing false turns the reports
    // back on, but nothing here restarts what the sender abandoned.
    windowClosing_ = closing;
    if (closing)
        sender_->Abandon();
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
    notice_ = text;
    ShowNotice();
}

void ChannelPanel::ShowNotice()
{
    if (!noticeWriter_)
        return;
    // Held text comes first: held "A" with notice "B" gives "A | B", and held "A" with no notice
    // gives "A". With nothing held, notice_ is passed even if empty, so an earlier line can be
    // replaced by an empty one.
    const QString held = hold_->Text();
    if (held.isEmpty())
        noticeWriter_(notice_);
    else
        noticeWriter_(notice_.isEmpty() ? held : held + QStringLiteral(" | ") + notice_);
}

void ChannelPanel::RefreshPortHint()
{
    const QString port = controls_.PortCombo->currentText();
    // Starts from the constant each time and not from the box's present hint; otherwise every
    // change of port would add another device line.
    const QString hint = QString::fromLatin1(kPortComboHint);
    if (port.isEmpty() || !SerForm) {
        SetHint(controls_.PortCombo, hint);
        return;
    }
    const QString device = QString::fromStdString(SerForm->DeviceFor(port.toStdString()));
    const QString line = port + QStringLiteral(" = ") + device;
    // The short and long halves are split at the bar and each gets the device. For COM3 on a
    // device D, the short half gains the line "COM3 = D" and the long half ends in "; COM3 = D".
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

// The common path for parity, data bits and stop bits: lookup turns the box's index into a value,
// setter gives it to the port, and field says where it belongs in the settings. Field and setter
// must mean the same setting, or a refusal would be described with the wrong one.
template <typename Value>
void ChannelPanel::ApplyLineItem(const QComboBox* combo, std::optional<Value> (*lookup)(int),
                                 Value TLineSettings::*field, void (TSerForm::*setter)(int, Value))
{
    const std::optional<Value> value = lookup(combo->currentIndex());
    if (!value || !SerForm)
        return;
    // Made before the setter runs, so that its destructor writes the port notices on the normal
    // way out and also when the exception leaves this function.
    NoticeRefresh refresh(*this);
    // A copy of the present settings with the wanted value put in. It serves only to describe a
    // refusal; the setter gets the single value.
    TLineSettings asked = SerForm->LineSettings(channel_);
    asked.*field = *value;
    try {
        (SerForm->*setter)(channel_, *value);
    } catch (const EComPort&) {
        ShowRefusedSetting(asked, refresh);
        throw;
    }
}

void ChannelPanel::ShowRefusedSetting(const TLineSettings& asked, NoticeRefresh& refresh)
{
    const std::string sentence = SerForm->RefusedSetting(channel_, asked);
    PrintErrorLine(sentence);
    // The sentence leads the notice that refresh writes on its destruction, which happens after
    // the boxes below have been set back.
    refresh.Lead(QString::fromStdString(sentence));
    // The boxes show what the port kept; selecting from code runs no handler.
    const TLineSettings kept = SerForm->LineSettings(channel_);
    const unsigned keptRate = BitsPerSecondOf(kept);
    int rateItem = ItemOfValue(kBaudCombo, keptRate);
    // The port may have kept a rate that is no item of the list. It is then entered as the custom
    // rate and the "other" item is selected. A kept rate of 0 leaves the index negative and the
    // box blank.
    if (rateItem < 0 && keptRate != 0) {
        controls_.BaudCombo->SetCustomRate(keptRate);
        rateItem = kOtherBaudItem;
    }
    controls_.BaudCombo->setCurrentIndex(rateItem);
    // Follows the index change, so that it is the kept rate which gets confirmed and not the
    // refused one.
    controls_.BaudCombo->Confirm();
    controls_.ParityCombo->setCurrentIndex(ItemOfValue(kParityCombo, kept.Parity));
    controls_.DataBitsCombo->setCurrentIndex(ItemOfValue(kDataBitsCombo, kept.DataBits));
    controls_.StopBitCombo->setCurrentIndex(ItemOfValue(kStopBitsCombo, kept.StopBits));
}

void ChannelPanel::BaudComboChosen()
{
    // If AskOther returns false, nothing is applied and the port keeps its rate.
    if (controls_.BaudCombo->OtherSelected() && !controls_.BaudCombo->AskOther())
        return;
    BaudComboChange();
}

void ChannelPanel::BaudComboChange()
{
    controls_.BaudCombo->Confirm();
    const unsigned rate = controls_.BaudCombo->ChosenRate();
    if (rate == 0 || !SerForm)
        return;
    NoticeRefresh refresh(*this);
    TLineSettings asked = SerForm->LineSettings(channel_);
    // A rate without a named value comes back as brCustom and needs its number in CustomBaudRate
    // as well. SetBitRate takes the plain number in both cases.
    asked.BaudRate = BaudRateNaming(rate);
    if (asked.BaudRate == brCustom)
        asked.CustomBaudRate = rate;
    try {
        SerForm->SetBitRate(channel_, rate);
    } catch (const EComPort&) {
        ShowRefusedSetting(asked, refresh);
        throw;
    }
}

void ChannelPanel::ParityComboChange()
{
    ApplyLineItem(controls_.ParityCombo, ParityOfItem, &TLineSettings::Parity, &TSerForm::SetParity);
}

void ChannelPanel::DataBitsComboChange()
{
    ApplyLineItem(controls_.DataBitsCombo, DataBitsOfItem, &TLineSettings::DataBits, &TSerForm::SetDataBits);
}

void ChannelPanel::StopBitComboChange()
{
    ApplyLineItem(controls_.StopBitCombo, StopBitsOfItem, &TLineSettings::StopBits, &TSerForm::SetStopBits);
}

ChannelPanel::NoticeRefresh::~NoticeRefresh()
{
    // Every setting applies the whole line again, rate included; a refused
    // one raises, and the notice still says what the line runs.
    if (panel_.connected_ || !lead_.isEmpty())
        panel_.ShowPortNotices(lead_);
}

// Replaces the whole notice with the lead, the far end, the rate and the latency, in that order,
// leaving out what is empty. With nothing to say it writes an empty text, which removes the
// previous notice.
void ChannelPanel::ShowPortNotices(const QString& lead)
{
    if (!SerForm)
        return;
    QStringList notices;
    if (!lead.isEmpty())
        notices << lead;
    const QString port = controls_.PortCombo->currentText();
    if (const std::string farEnd = SerForm->FarEnd(channel_); !farEnd.empty())
        notices << port + QStringLiteral(": other programs open ") + QString::fromStdString(farEnd);
    if (const std::string rate = SerForm->RateNotice(channel_); !rate.empty())
        notices << QString::fromStdString(rate);
    if (const std::string latency = SerForm->LowLatencyNotice(channel_); !latency.empty())
        notices << QString::fromStdString(latency);
    // Tells Disconnect whether the line holds port notices that it should empty.
    portNoticesShown_ = !notices.isEmpty();
    WriteNotice(notices.join(QStringLiteral("; ")));
}

void ChannelPanel::HskComboChange()
{
    // The handshake choice is shown but changes nothing on the port.
    const std::optional<int> mode = HandshakeOfItem(controls_.HskCombo->currentIndex());
    if (mode && SerForm)
        SerForm->SetHandshake(channel_, *mode);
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
    // Sent before any check, so listeners hear of an attempt that then fails as well.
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
        // The button is released so that the next click tries to connect again instead of running
        // Disconnect.
        controls_.ComPortBtn->setChecked(false);
        WriteNotice(QString::fromStdString(SerForm->OpenFailure(channel_)));
        SystemBeep();
        return;
    }
    ShowPortNotices();
    connected_ = true;
    WriteStatus(QStringLiteral("connected"));
    // Only the displays are emptied. The buffers stay, so a later change of mode brings back the
    // bytes from before.
    data_->ClearDisplays();
    controls_.LEDcon->SetChecked(true);
    controls_.LEDcon->SetLedCol(clLime);
    controls_.CTSLED->SetChecked(true);
    controls_.DSRLED->SetChecked(true);
    // The port can't be changed while it is open; Disconnect frees the box again.
    controls_.PortCombo->setEnabled(false);
    controls_.InputList->setEnabled(true);
    // The buttons may have been set before the port was open, so their states are applied now. The
    // handlers are called directly because no click takes place.
    RTSbtnClick();
    DTRbtnClick();
}

void ChannelPanel::Disconnect()
{
    emit ConnectionChanging();
    // What was still to send ends here, told once in the status panel.
    sender_->PortClosed(QStringLiteral("the channel was disconnected"));
    connected_ = false;
    // Closing gives the number of bytes that were dropped, so it is taken here and reported at the
    // very end.
    const std::size_t dropped = SerForm ? SerForm->ClosePort(channel_) : 0;
    if (portNoticesShown_) {
        portNoticesShown_ = false;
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
    // Said once the channel reads "disconnected"; the user's own disconnect
    // is no failure.
    if (dropped > 0 && !windowClosing_)
        ReportNotice(QString::fromStdString(
            DroppedBytesSentence(controls_.PortCombo->currentText().toStdString(), dropped)));
}

void ChannelPanel::DeviceLost()
{
    // Comes before Disconnect, which calls PortClosed again with its own wording; the sender must
    // hear of the loss first.
    sender_->PortClosed(QStringLiteral("the port was lost"));
    // Setting the button from code sends no clicked signal, so Disconnect has to be called by
    // hand.
    controls_.ComPortBtn->setChecked(false);
    Disconnect();
    // Written after Disconnect, which may have emptied the notice.
    if (SerForm)
        WriteNotice(QString::fromStdString(SerForm->LostReason(channel_)));
    SystemBeep();
}

void ChannelPanel::Reconnect()
{
    // Does what a press on the connect button would do. The button is set first, since ConnectPort
    // releases it again if the port fails to open.
    controls_.ComPortBtn->setChecked(true);
    ConnectPort();
}

void ChannelPanel::SendFailed(const std::exception& error)
{
    // A paste or file that was sending tells the failure itself, once.
    if (sender_->Busy()) {
        sender_->PortClosed(QStringLiteral("the port was lost: %1").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    // Silent while the window closes, as in SendAsTyped.
    if (!windowClosing_)
        ReportUnhandledError(error);
}

void ChannelPanel::RTSbtnClick()
{
    // Runs for a click and from ConnectPort. It doesn't test connected_, so a click between
    // connections also reaches SerForm.
    if (SerForm)
        SerForm->SetRTS(channel_, controls_.RTSbtn->isChecked());
}

void ChannelPanel::DTRbtnClick()
{
    if (SerForm)
        SerForm->SetDTR(channel_, controls_.DTRbtn->isChecked());
}
