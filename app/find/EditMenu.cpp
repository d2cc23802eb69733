/*
 * Builds the Edit menu in two steps. The constructor makes both channels' items, disabled, as
 * there is nothing yet for them to act on; AttachChannels then gives each channel a FindBar and a
 * SelectionCopy, connects the items and keys to them and enables the items. The accessors take the
 * channel number and read the arrays that these two steps fill.
 */
#include "app/find/EditMenu.h"

#include "app/ChannelPanel.h"
#include "app/copy/SelectionCopy.h"
#include "app/find/FindBar.h"
#include "platform/display/LineDisplay.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

TEditMenu::TEditMenu(QMenuBar& bar, QObject* parent, FileFolders& folders)
    : QObject(parent)
    , folders_(folders)
{
    window_ = bar.window();
    menu_ = bar.addMenu(QStringLiteral("&Edit"));
    menu_->setObjectName(QStringLiteral("EditMenu"));
    for (int k = 0; k < 2; ++k) {
        channelMenus_[k] = menu_->addMenu(QStringLiteral("Channel &%1").arg(k + 1));
        channelMenus_[k]->setObjectName(QStringLiteral("EditChannel%1").arg(k + 1));
        findItems_[k] = channelMenus_[k]->addAction(QStringLiteral("&Find..."));
        findItems_[k]->setObjectName(QStringLiteral("FindItem%1").arg(k + 1));
        findItems_[k]->setEnabled(false);
        saveItems_[k] = channelMenus_[k]->addAction(QStringLiteral("&Save selection as..."));
        saveItems_[k]->setObjectName(QStringLiteral("SaveSelectionItem%1").arg(k + 1));
        saveItems_[k]->setEnabled(false);
    }
}

void TEditMenu::AttachChannels(ChannelPanel& channel1, ChannelPanel& channel2)
{
    ChannelPanel* channels[2] = {&channel1, &channel2};
    for (int k = 0; k < 2; ++k) {
        LineDisplay* display = channels[k]->Controls().OutPutList;
        // Takes the display's place as it is now; the panel is the parent and deletes the bar.
        FindBar* bar = new FindBar(channels[k]->Data(), display->geometry(), channels[k]);
        bars_[k] = bar;
        findItems_[k]->setEnabled(true);
        connect(findItems_[k], &QAction::triggered, bar, &FindBar::Open);
        auto* key = new QAction(display);
        key->setObjectName(QStringLiteral("FindKey"));
        key->setShortcut(QKeySequence::Find);
        // Active just while this display itself has the focus, so both displays can own the same
        // key.
        key->setShortcutContext(Qt::WidgetShortcut);
        display->addAction(key);
        connect(key, &QAction::triggered, bar, &FindBar::Open);

        ChannelPanel* channel = channels[k];
        auto* copier = new SelectionCopy(
            channel->Data(), [channel](const QString& text) { channel->WriteNotice(text); }, window_, &folders_);
        copiers_[k] = copier;
        display->SetCopyHandler([copier] { copier->Copy(); });
        saveItems_[k]->setEnabled(true);
        connect(saveItems_[k], &QAction::triggered, copier, &SelectionCopy::SaveAs);
        auto* stop = new QAction(display);
        stop->setObjectName(QStringLiteral("StopCopyKey"));
        stop->setShortcut(QKeySequence(Qt::Key_Escape));
        // Limited to the display, so that Esc typed in the find bar still reaches
        // FindBar::HandleKey.
        stop->setShortcutContext(Qt::WidgetShortcut);
        display->addAction(stop);
        connect(stop, &QAction::triggered, copier, &SelectionCopy::Stop);
    }
}

QAction* TEditMenu::FindItem(int channel) const
{
    // Any number but 2 gives the first channel, here and in the accessors below.
    return findItems_[channel == 2 ? 1 : 0];
}

FindBar* TEditMenu::Bar(int channel) const
{
    // Null until AttachChannels has run.
    return bars_[channel == 2 ? 1 : 0];
}

QAction* TEditMenu::SaveSelectionItem(int channel) const
{
    return saveItems_[channel == 2 ? 1 : 0];
}

SelectionCopy& TEditMenu::Copier(int channel) const
{
    // AttachChannels must have run, since the pointer is null until then.
    return *copiers_[channel == 2 ? 1 : 0];
}
