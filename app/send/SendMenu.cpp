/*
 * Builds the Send menu and carries out its commands for two channels. A sending command gets its
 * channel through Ready, collects text from the clipboard or the quick-send strings, or a file,
 * and hands bytes or a job to that channel's sender. Connection, Enter setting and character set
 * are not stored here but asked through the callbacks in channels_ when they are needed. The file
 * commands run dialogs in between and therefore ask Ready a second time. Until SetChannel has
 * supplied a sender, Ready turns the channel down with a beep.
 */
#include "app/send/SendMenu.h"

#include "app/controls/EventBoundary.h"
#include "app/controls/FileFolders.h"
#include "app/send/ChannelSender.h"
#include "app/send/ModemJob.h"
#include "app/send/PasteText.h"
#include "app/send/QuickSendDlg.h"
#include "app/send/RawSendDlg.h"
#include "app/send/SendEscapes.h"
#include "app/send/TransmitFieldKeys.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Beep.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

TSendMenu::TSendMenu(QMenuBar& bar, QWidget* window, FileFolders& folders)
    : QObject(&bar)
    , window_(window)
    , folders_(folders)
{
    setObjectName(QStringLiteral("SendMenu"));
    Menu = bar.addMenu(QStringLiteral("&Send"));
    Menu->setObjectName(QStringLiteral("Send1"));
    for (int channel = 1; channel <= 2; ++channel)
        BuildChannelMenu(channel);
    Menu->addSeparator();
    QuickSendItem = Menu->addAction(QStringLiteral("&Quick send..."));
    QuickSendItem->setObjectName(QStringLiteral("QuickSendItem"));
    connect(QuickSendItem, &QAction::triggered, this, ReportingErrors([this] { QuickSendItemClick(); }));
}

void TSendMenu::BuildChannelMenu(int channel)
{
    // Channels count from 1 in captions, object names and calls, while the arrays start at 0.
    const int i = channel - 1;
    QMenu* menu = Menu->addMenu(QStringLiteral("Channel &%1").arg(channel));
    menu->setObjectName(QStringLiteral("SendChannel%1").arg(channel));
    ChannelMenu[i] = menu;
    // The handler is a pointer to a member function that takes the channel. The connection lives
    // on after this function returns, so the inner lambda captures both by value.
    const auto item = [&](const QString& caption, const QString& name, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name + QString::number(channel));
        connect(action, &QAction::triggered, this,
                ReportingErrors([this, channel, handler] { (this->*handler)(channel); }));
        return action;
    };
    PasteItem[i] =
        item(QStringLiteral("&Paste"), QStringLiteral("PasteItem"), &TSendMenu::PasteItemClickOnClipboard);
    SendFileItem[i] =
        item(QStringLiteral("Send &file..."), QStringLiteral("SendFileItem"), &TSendMenu::SendFileItemClick);
    XmodemItem[i] = item(QStringLiteral("Send file with &XMODEM..."), QStringLiteral("XmodemItem"),
                         &TSendMenu::XmodemItemClick);
    YmodemItem[i] = item(QStringLiteral("Send files with &YMODEM..."), QStringLiteral("YmodemItem"),
                         &TSendMenu::YmodemItemClick);
    StopItem[i] = item(QStringLiteral("S&top sending"), QStringLiteral("StopItem"), &TSendMenu::StopItemClick);
    menu->addSeparator();
    // A QActionGroup is exclusive by default, so ticking one Enter item clears the others.
    auto* group = new QActionGroup(menu);
    for (std::size_t row = 0; row < kEnterSendsRows.size(); ++row) {
        const TEnterSendsRow& each = kEnterSendsRows[row];
        QAction* action = menu->addAction(QString::fromLatin1(each.Caption));
        action->setObjectName(QStringLiteral("EnterItem%1_%2").arg(channel).arg(each.IniValue));
        action->setCheckable(true);
        group->addAction(action);
        const TEnterSends value = each.Value;
        connect(action, &QAction::triggered, this,
                ReportingErrors([this, channel, value] { EnterItemClick(channel, value); }));
        EnterItem[i][row] = action;
    }
    // Connection and sender can change without a call to this class, so the items are brought up
    // to date just before they are seen.
    connect(menu, &QMenu::aboutToShow, this, [this, channel] { UpdateItems(channel); });
}

// A pointer to PasteItemClick would not carry its default mode, and the menu's handlers take the
// channel alone; this function supplies the clipboard.
void TSendMenu::PasteItemClickOnClipboard(int channel)
{
    PasteItemClick(channel, QClipboard::Clipboard);
}

void TSendMenu::SetChannel(int channel, TSendChannel sendChannel)
{
    if (channel != 1 && channel != 2)
        return;
    TSendChannel& slot = channels_[channel - 1];
    slot = std::move(sendChannel);
    if (slot.Field) {
        // The filter makes itself a child of the field, which deletes it, so no pointer is kept
        // here.
        new TTransmitFieldKeys(*slot.Field, {[this, channel] { PasteItemClick(channel, QClipboard::Clipboard); },
                                             [this, channel] { PasteItemClick(channel, QClipboard::Selection); },
                                             [this, channel](int key) { QuickSendKey(channel, key); }});
    }
    UpdateItems(channel);
}

// setChecked does not emit triggered, so refreshing the ticks cannot lead back into
// EnterItemClick.
void TSendMenu::UpdateItems(int channel)
{
    const int i = channel - 1;
    const TSendChannel& slot = channels_[i];
    const bool connected = slot.Connected && slot.Connected();
    for (QAction* action : {PasteItem[i], SendFileItem[i], XmodemItem[i], YmodemItem[i]})
        action->setEnabled(connected);
    StopItem[i]->setEnabled(slot.Sender && slot.Sender->Busy());
    const TEnterSends current = slot.EnterSends ? slot.EnterSends() : kEnterSendsDefault;
    for (std::size_t row = 0; row < kEnterSendsRows.size(); ++row)
        EnterItem[i][row]->setChecked(kEnterSendsRows[row].Value == current);
}

// Gives the channel's entry if it can send now, else null after a beep, so callers need not beep
// again. A number other than 1 or 2 gives null silently. The pointer leads into channels_ and
// shows a later SetChannel's values, but the check holds only for the moment of the call.
TSendChannel* TSendMenu::Ready(int channel)
{
    if (channel != 1 && channel != 2)
        return nullptr;
    TSendChannel& slot = channels_[channel - 1];
    if (!slot.Sender || !slot.Connected || !slot.Connected()) {
        SystemBeep();
        return nullptr;
    }
    return &slot;
}

void TSendMenu::PasteItemClick(int channel, QClipboard::Mode mode)
{
    TSendChannel* slot = Ready(channel);
    if (!slot)
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // The selection is a second clipboard known from X11. Where the platform has none, a middle
    // click ends here with a beep.
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) {
        SystemBeep();
        return;
    }
    const QString text = clipboard->text(mode);
    if (text.isEmpty()) {
        SystemBeep();
        return;
    }
    const CharacterSet set = slot->Charset ? slot->Charset() : CharacterSet::Latin1;
    const TEnterSends enter = slot->EnterSends ? slot->EnterSends() : kEnterSendsDefault;
    TEncodedText bytes = PasteBytes(text, set, EnterBytes(enter));
    // The whole text is encoded before anything is sent, so a bad character late in a long paste
    // leaves the line untouched.
    if (!bytes.Refusal.isEmpty()) {
        Tell(bytes.Refusal);
        return;
    }
    slot->Sender->SendBytes(std::move(bytes.Bytes));
}

void TSendMenu::QuickSendKey(int channel, int slotNumber)
{
    TSendChannel* slot = Ready(channel);
    if (!slot)
        return;
    const QString text = quickSend_.Text(slotNumber);
    if (text.isEmpty()) {
        SystemBeep();
        return;
    }
    const CharacterSet set = slot->Charset ? slot->Charset() : CharacterSet::Latin1;
    TEncodedText bytes = ParseSendEscapes(text, set);
    if (!bytes.Refusal.isEmpty()) {
        // Puts the key in front, as in "F3: ...", because the position in the sentence refers to
        // that key's string.
        Tell(QStringLiteral("F%1: %2").arg(slotNumber).arg(bytes.Refusal));
        return;
    }
    slot->Sender->SendBytes(std::move(bytes.Bytes));
}

void TSendMenu::SendFileItemClick(int channel)
{
    // Asked before the dialogs too, so that the user does not choose a file in vain. The pointer
    // is dropped, as it is fetched anew afterwards.
    if (!Ready(channel))
        return;
    const QStringList files = AskFiles(QStringLiteral("Send file on channel %1").arg(channel), false);
    if (files.isEmpty())
        return;
    // Stays empty when the user cancels; a pacing of 0 and 0 is still a value and goes on.
    std::optional<TRawPacing> pacing;
    if (pacingStep_) {
        pacing = pacingStep_(files.first());
    } else {
        TRawSendDlg dialog(window_);
        dialog.SetFileName(files.first());
        dialog.SetPacing(lastPacing_);
        if (dialog.exec() == QDialog::Accepted)
            pacing = dialog.Pacing();
    }
    if (!pacing)
        return;
    // Kept as soon as it is accepted, so the next dialog starts with it even if the file then
    // cannot be opened.
    lastPacing_ = *pacing;
    // The channel may have gone while the dialogs were open.
    TSendChannel* slot = Ready(channel);
    if (!slot)
        return;
    QString why;
    std::unique_ptr<TRawFileJob> job = TRawFileJob::Open(files.first(), *pacing, why);
    if (!job) {
        Tell(why);
        return;
    }
    slot->Sender->Add(std::move(job));
}

void TSendMenu::XmodemItemClick(int channel)
{
    StartModem(channel, TModemProtocol::Xmodem);
}

void TSendMenu::YmodemItemClick(int channel)
{
    StartModem(channel, TModemProtocol::Ymodem);
}

// Both protocols take the same path; here they differ in the title and in whether several files
// may be chosen.
void TSendMenu::StartModem(int channel, TModemProtocol protocol)
{
    if (!Ready(channel))
        return;
    const bool several = protocol == TModemProtocol::Ymodem;
    const QString title = several ? QStringLiteral("Send files with YMODEM on channel %1").arg(channel)
                                  : QStringLiteral("Send file with XMODEM on channel %1").arg(channel);
    const QStringList files = AskFiles(title, several);
    if (files.isEmpty())
        return;
    // The file dialog runs its own event loop, in which the connection may have closed, hence the
    // second check.
    TSendChannel* slot = Ready(channel);
    if (!slot)
        return;
    QString why;
    std::unique_ptr<TModemJob> job = TModemJob::Open(protocol, files, modemTiming_, why);
    if (!job) {
        Tell(why);
        return;
    }
    slot->Sender->Add(std::move(job));
}

void TSendMenu::StopItemClick(int channel)
{
    if (channel != 1 && channel != 2)
        return;
    TSendChannel& slot = channels_[channel - 1];
    // Ready is not used here, as it would turn down a busy sender whose channel is no longer
    // connected.
    if (!slot.Sender || !slot.Sender->Busy()) {
        SystemBeep();
        return;
    }
    slot.Sender->Stop();
}

void TSendMenu::EnterItemClick(int channel, TEnterSends value)
{
    if (channel != 1 && channel != 2)
        return;
    TSendChannel& slot = channels_[channel - 1];
    if (slot.SetEnterSends)
        slot.SetEnterSends(value);
    // Reads the setting back, so the tick shows what the channel reports and not merely what was
    // clicked.
    UpdateItems(channel);
}

void TSendMenu::QuickSendItemClick()
{
    TQuickSendDlg dialog(window_);
    dialog.SetStrings(quickSend_);
    const bool accepted = quickSendDialogStep_ ? quickSendDialogStep_(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // Reached only after acceptance; a cancelled dialog leaves the strings that QuickSendKey reads
    // as they were.
    quickSend_ = dialog.Strings();
}

QStringList TSendMenu::AskFiles(const QString& title, bool several)
{
    // A step replaces the dialog entirely: the remembered folder is neither read nor changed.
    if (fileStep_)
        return fileStep_(title, several);
    QStringList files;
    const QString start = folders_.StartPath(FileKind::Send);
    if (several)
        files = QFileDialog::getOpenFileNames(window_, title, start);
    else if (const QString file = QFileDialog::getOpenFileName(window_, title, start); !file.isEmpty())
        files << file;
    // A cancelled dialog does not touch the remembered folder. Of several files the first one
    // decides it.
    if (!files.isEmpty())
        folders_.Chose(FileKind::Send, files.first());
    return files;
}

void TSendMenu::Tell(const QString& message)
{
    if (messageStep_) {
        messageStep_(message);
        return;
    }
    QMessageBox::warning(window_, QStringLiteral("Send"), message);
}

void TSendMenu::SetFileStep(std::function<QStringList(const QString&, bool)> step)
{
    fileStep_ = std::move(step);
}

void TSendMenu::SetPacingStep(std::function<std::optional<TRawPacing>(const QString&)> step)
{
    pacingStep_ = std::move(step);
}

void TSendMenu::SetMessageStep(std::function<void(const QString&)> step)
{
    messageStep_ = std::move(step);
}

// The step gets the dialog already filled with the current strings and may edit it; returning true
// stores what the dialog then holds.
void TSendMenu::SetQuickSendDialogStep(std::function<bool(TQuickSendDlg&)> step)
{
    quickSendDialogStep_ = std::move(step);
}
