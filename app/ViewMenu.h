#pragma once
// TViewMenu: the main menu's "View" menu, after Edit and before Send, with one
// submenu per channel ("Channel 1", "Channel 2"):
//   "Hold display"     ticked while the receive display is held (ReceiveHold)
//   "Character set"    "Latin-1" (the default) or "UTF-8"
//   "ANSI escapes"     "Show escapes" (the default), "Colours", "Hide escapes"
// The ticks follow the channels whenever a submenu opens. The character set
// and the escape choice are program options, kept in the session file's
// Options section (Charset1, Charset2: Latin-1 | UTF-8; Escapes1, Escapes2:
// show | colours | hide), not session keys: ReadOptions takes them once, at
// the first session applied, WriteOptions writes them at every save. An
// unknown value reads as the default.
//
// Threads: UI thread only. Errors: none.
#include "app/display/TextOptions.h"

#include <QObject>

#include <array>

class ChannelPanel;
class QAction;
class QMenu;
class QMenuBar;
class TIniEditor;

class TViewMenu : public QObject {
    Q_OBJECT
public:
    // Inserts the menu into bar before `before` (null: at the end).
    TViewMenu(QMenuBar& bar, QAction* before, ChannelPanel& channel1, ChannelPanel& channel2, QObject* parent);

    QMenu* View = nullptr;
    struct ChannelItems {
        QMenu* menu = nullptr;
        QAction* hold = nullptr;
        QAction* latin1 = nullptr;
        QAction* utf8 = nullptr;
        QAction* showEscapes = nullptr;
        QAction* colours = nullptr;
        QAction* hideEscapes = nullptr;
    };
    const ChannelItems& Items(int channel) const { return items_[channel == 2 ? 1 : 0]; }

    void ReadOptions(TIniEditor& ini);
    void WriteOptions(TIniEditor& ini) const;

private:
    void Build(int index);
    void ShowState(int index);

    std::array<ChannelPanel*, 2> channels_;
    std::array<ChannelItems, 2> items_;
    bool optionsRead_ = false;
};
