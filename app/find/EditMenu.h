#pragma once
// TEditMenu: the main window's "Edit" menu, one submenu per channel
// ("Channel 1", "Channel 2") with "Find...", which opens the find bar of
// that channel's receive display. Ctrl+F in a receive display does the
// same (not in the transmit field, where Ctrl+F types the hex digit F).
//
// Threads: UI thread. Errors: none.
#include <QObject>

#include <array>

class ChannelPanel;
class FindBar;
class QAction;
class QMenu;
class QMenuBar;

class TEditMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu at the end of the bar.
    TEditMenu(QMenuBar& bar, QObject* parent);

    // Makes the channels' find bars and binds the items and keys to them.
    void AttachChannels(ChannelPanel& channel1, ChannelPanel& channel2);

    QMenu* Menu() const { return menu_; }
    QAction* FindItem(int channel) const;
    FindBar* Bar(int channel) const;

private:
    QMenu* menu_ = nullptr;
    std::array<QMenu*, 2> channelMenus_{};
    std::array<QAction*, 2> findItems_{};
    std::array<FindBar*, 2> bars_{};
};
