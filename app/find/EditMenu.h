#pragma once
// TEditMenu: the main window's "Edit" menu, one submenu per channel
// ("Channel 1", "Channel 2") with "Find...", which opens the find bar of
// that channel's receive display, and "Save selection as...", which saves
// that display's selection to a file (SelectionCopy). Ctrl+F in a receive
// display opens its find bar (not in the transmit field, where Ctrl+F types
// the hex digit F); a copy from a receive display (Ctrl+C, its context
// menu) runs through SelectionCopy, and Esc there stops it.
//
// Threads: UI thread. Errors: none.
#include <QObject>

#include <array>

class ChannelPanel;
class FindBar;
class SelectionCopy;
class QWidget;
class QAction;
class FileFolders;
class QMenu;
class QMenuBar;

class TEditMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu at the end of the bar.
    // "Save selection as..." opens in the folder last used for that (folders).
    TEditMenu(QMenuBar& bar, QObject* parent, FileFolders& folders);

    // Makes the channels' find bars and binds the items and keys to them.
    void AttachChannels(ChannelPanel& channel1, ChannelPanel& channel2);

    QMenu* Menu() const { return menu_; }
    QAction* FindItem(int channel) const;
    FindBar* Bar(int channel) const;
    QAction* SaveSelectionItem(int channel) const;
    SelectionCopy& Copier(int channel) const;

private:
    QMenu* menu_ = nullptr;
    std::array<QMenu*, 2> channelMenus_{};
    std::array<QAction*, 2> findItems_{};
    std::array<FindBar*, 2> bars_{};
    std::array<QAction*, 2> saveItems_{};
    std::array<SelectionCopy*, 2> copiers_{};
    QWidget* window_ = nullptr;
    FileFolders& folders_;
};
