#pragma once
// TSendMenu: the main menu's "Send" menu, one sub-menu per channel:
//   Paste                      the clipboard's text (TextEncoding, PasteText)
//   Send file...               raw, with the pacing TRawSendDlg asks for
//   Send file with XMODEM...   one file; the receiver chooses the check
//   Send files with YMODEM...  several files with their names and sizes
//   Stop sending               ends the paste or file and what waits behind it
//   Enter sends CR LF / CR / LF only   what Enter (and a pasted line end) sends
// and "Quick send..." (TQuickSendDlg) for the strings of F1 to F12. In a
// transmit field Shift+Insert pastes the clipboard, the middle button the
// selection, F1 to F12 send the strings (TTransmitFieldKeys).
//
// A paste, a file or a string goes to the channel's sender (TChannelSender).
// On a channel that is not connected, with an empty clipboard or an empty
// quick-send slot, the system beep sounds and nothing is sent. Text with a
// character the channel's set cannot hold is refused with one message, and
// nothing of it is sent; so is a file that cannot be opened.
//
// Threads: UI thread only.
#include "app/send/EnterSends.h"
#include "app/send/ModemSender.h"
#include "app/send/QuickSendStrings.h"
#include "app/send/RawFileJob.h"
#include "app/send/TextEncoding.h"

#include <QClipboard>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class FileFolders;
class LineDisplay;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TChannelSender;
class TQuickSendDlg;

// What the menu needs of one channel half.
struct TSendChannel {
    TChannelSender* Sender = nullptr;
    LineDisplay* Field = nullptr;
    std::function<bool()> Connected;
    std::function<TEnterSends()> EnterSends;
    std::function<void(TEnterSends)> SetEnterSends;
    std::function<CharacterSet()> Charset;
};

class TSendMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu to bar; dialogs and messages belong to window.
    // The file dialogs open in the folder last used for files sent (folders).
    TSendMenu(QMenuBar& bar, QWidget* window, FileFolders& folders);

    void SetChannel(int channel, TSendChannel sendChannel);

    QMenu* Menu = nullptr;
    QMenu* ChannelMenu[2] = {nullptr, nullptr};
    QAction* PasteItem[2] = {nullptr, nullptr};
    QAction* SendFileItem[2] = {nullptr, nullptr};
    QAction* XmodemItem[2] = {nullptr, nullptr};
    QAction* YmodemItem[2] = {nullptr, nullptr};
    QAction* StopItem[2] = {nullptr, nullptr};
    QAction* EnterItem[2][3] = {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    QAction* QuickSendItem = nullptr;

    void PasteItemClick(int channel, QClipboard::Mode mode = QClipboard::Clipboard);
    void SendFileItemClick(int channel);
    void XmodemItemClick(int channel);
    void YmodemItemClick(int channel);
    void StopItemClick(int channel);
    void EnterItemClick(int channel, TEnterSends value);
    void QuickSendItemClick();
    // F1..F12 in a transmit field.
    void QuickSendKey(int channel, int slot);

    TQuickSendStrings& QuickSend() { return quickSend_; }

    // Stand-ins for the user (tests): the files chosen (empty: cancelled),
    // the pacing (none: cancelled), the message shown, the quick-send dialog
    // (run with the dialog; its result). An empty step restores the dialog.
    void SetFileStep(std::function<QStringList(const QString& title, bool several)> step);
    void SetPacingStep(std::function<std::optional<TRawPacing>(const QString& file)> step);
    void SetMessageStep(std::function<void(const QString&)> step);
    void SetQuickSendDialogStep(std::function<bool(TQuickSendDlg&)> step);
    // The waits of XMODEM and YMODEM transfers started from now on.
    void SetModemTiming(TModemTiming timing) { modemTiming_ = timing; }

private:
    void BuildChannelMenu(int channel);
    void PasteItemClickOnClipboard(int channel);
    void UpdateItems(int channel);
    TSendChannel* Ready(int channel);
    QStringList AskFiles(const QString& title, bool several);
    void Tell(const QString& message);
    void StartModem(int channel, TModemProtocol protocol);

    QPointer<QWidget> window_;
    TSendChannel channels_[2];
    TQuickSendStrings quickSend_;
    TRawPacing lastPacing_;
    FileFolders& folders_;
    TModemTiming modemTiming_;
    std::function<QStringList(const QString&, bool)> fileStep_;
    std::function<std::optional<TRawPacing>(const QString&)> pacingStep_;
    std::function<void(const QString&)> messageStep_;
    std::function<bool(TQuickSendDlg&)> quickSendDialogStep_;
};
