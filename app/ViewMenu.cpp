/*
 * Builds a View menu with one submenu per channel, whose items act directly on that channel's
 * panel. The panels own the state and the check marks are only copies of it, brought up to date by
 * ShowState when the submenu is built, when it is about to open and after the options are read.
 * The items act on triggered, which setChecked does not emit, so updating a mark never changes a
 * channel. Character set and escape choice also travel to and from the INI file, through the two
 * name tables.
 */
#include "app/ViewMenu.h"

#include "app/ChannelPanel.h"
#include "app/ReceiveHold.h"
#include "app/SessionStore.h"
#include "kit/Korvanemisc.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

struct CharsetName {
    CharacterSet set;
    const char* name;
};
// These names are what the INI file holds, apart from the menu captions. Changing one makes values
// stored under the old name match nothing when they are read.
constexpr CharsetName kCharsets[] = {{CharacterSet::Latin1, "Latin-1"}, {CharacterSet::Utf8, "UTF-8"}};

struct EscapesName {
    AnsiEscapes escapes;
    const char* name;
};
constexpr EscapesName kEscapes[] = {
    {AnsiEscapes::Show, "show"}, {AnsiEscapes::Colours, "colours"}, {AnsiEscapes::Hide, "hide"}};

QString Key(const char* stem, int channel)
{
    // The number is the channel's, from 1, not the index: "Charset" and 2 give "Charset2".
    return QLatin1String(stem) + QString::number(channel);
}

QAction* AddChoice(QMenu& menu, QActionGroup& group, const QString& caption)
{
    QAction* item = menu.addAction(caption);
    item->setCheckable(true);
    // A QActionGroup is exclusive by default, so checking one choice unchecks the others in its
    // group.
    group.addAction(item);
    return item;
}

} // namespace

TViewMenu::TViewMenu(QMenuBar& bar, QAction* before, ChannelPanel& channel1, ChannelPanel& channel2,
                     QObject* parent)
    : QObject(parent)
    , channels_{&channel1, &channel2}
{
    // Has to exist before Build runs, since both channel submenus are added to it.
    View = new QMenu(QStringLiteral("&View"), &bar);
    View->setObjectName(QStringLiteral("View1"));
    bar.insertMenu(before, View);
    Build(0);
    Build(1);
}

void TViewMenu::Build(int index)
{
    ChannelPanel& channel = *channels_[static_cast<std::size_t>(index)];
    ChannelItems& items = items_[static_cast<std::size_t>(index)];
    const QString number = QString::number(index + 1);
    // The "&" stands before the digit, so index 0 gives "Channel &1" with 1 as its access key.
    items.menu = View->addMenu(QStringLiteral("Channel &") + number);
    items.menu->setObjectName(QStringLiteral("ViewChannel") + number);

    items.hold = items.menu->addAction(QStringLiteral("&Hold display"));
    items.hold->setCheckable(true);
    // The lambdas capture the panel itself by reference, not the local name, so they stay valid
    // after Build returns, but the panel must live as long as the menu items can be used.
    connect(items.hold, &QAction::triggered, this, [&channel](bool on) { channel.Hold().SetHeld(on); });

    QMenu* charset = items.menu->addMenu(QStringLiteral("Character &set"));
    auto* charsets = new QActionGroup(charset);
    items.latin1 = AddChoice(*charset, *charsets, QStringLiteral("&Latin-1"));
    items.utf8 = AddChoice(*charset, *charsets, QStringLiteral("&UTF-8"));
    connect(items.latin1, &QAction::triggered, this, [&channel] { channel.SetCharset(CharacterSet::Latin1); });
    connect(items.utf8, &QAction::triggered, this, [&channel] { channel.SetCharset(CharacterSet::Utf8); });

    QMenu* escapes = items.menu->addMenu(QStringLiteral("ANSI &escapes"));
    auto* choices = new QActionGroup(escapes);
    items.showEscapes = AddChoice(*escapes, *choices, QStringLiteral("&Show escapes"));
    items.colours = AddChoice(*escapes, *choices, QStringLiteral("&Colours"));
    items.hideEscapes = AddChoice(*escapes, *choices, QStringLiteral("&Hide escapes"));
    connect(items.showEscapes, &QAction::triggered, this, [&channel] { channel.SetEscapes(AnsiEscapes::Show); });
    connect(items.colours, &QAction::triggered, this, [&channel] { channel.SetEscapes(AnsiEscapes::Colours); });
    connect(items.hideEscapes, &QAction::triggered, this, [&channel] { channel.SetEscapes(AnsiEscapes::Hide); });

    // Character set and escapes can change without a signal to this menu, for example from
    // ReadOptions, so the marks are read afresh at each opening.
    connect(items.menu, &QMenu::aboutToShow, this, [this, index] { ShowState(index); });
    // The hold can also be switched by the Scroll Lock key, perhaps while the menu is open, so its
    // mark follows the signal as well.
    connect(&channel.Hold(), &ReceiveHold::HeldChanged, items.hold, &QAction::setChecked);
    ShowState(index);
}

void TViewMenu::ShowState(int index)
{
    const ChannelPanel& channel = *channels_[static_cast<std::size_t>(index)];
    const ChannelItems& items = items_[static_cast<std::size_t>(index)];
    items.hold->setChecked(channels_[static_cast<std::size_t>(index)]->Hold().Held());
    items.latin1->setChecked(channel.Charset() == CharacterSet::Latin1);
    items.utf8->setChecked(channel.Charset() == CharacterSet::Utf8);
    items.showEscapes->setChecked(channel.Escapes() == AnsiEscapes::Show);
    items.colours->setChecked(channel.Escapes() == AnsiEscapes::Colours);
    items.hideEscapes->setChecked(channel.Escapes() == AnsiEscapes::Hide);
}

void TViewMenu::ReadOptions(TIniEditor& ini)
{
    // SessionStore::Apply calls this for each session it loads. These options belong to the
    // program, not to a session, so only the first call reads them and later ones leave the user's
    // current choices alone.
    if (optionsRead_)
        return;
    optionsRead_ = true;
    for (int index = 0; index < 2; ++index) {
        ChannelPanel& channel = *channels_[static_cast<std::size_t>(index)];
        const QString charset = ini.ReadStr(SessionStore::Options, Key("Charset", index + 1), QString());
        // Case is ignored, so "utf-8" selects the UTF-8 entry. A name outside the table matches
        // nothing and the channel keeps the set it has; the escapes below work the same way.
        for (const CharsetName& entry : kCharsets) {
            if (charset.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
                channel.SetCharset(entry.set);
        }
        const QString escapes = ini.ReadStr(SessionStore::Options, Key("Escapes", index + 1), QString());
        for (const EscapesName& entry : kEscapes) {
            if (escapes.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
                channel.SetEscapes(entry.escapes);
        }
        // The setters above change only the panel, so the marks are brought into line here.
        ShowState(index);
    }
}

void TViewMenu::WriteOptions(TIniEditor& ini) const
{
    for (int index = 0; index < 2; ++index) {
        const ChannelPanel& channel = *channels_[static_cast<std::size_t>(index)];
        // Looks the table up in reverse, from value to name. A value without an entry would write
        // nothing and leave the stored key as it was, so a new character set or escape choice
        // needs its line in the table.
        for (const CharsetName& entry : kCharsets) {
            if (entry.set == channel.Charset())
                ini.WriteStr(SessionStore::Options, Key("Charset", index + 1), QLatin1String(entry.name));
        }
        for (const EscapesName& entry : kEscapes) {
            if (entry.escapes == channel.Escapes())
                ini.WriteStr(SessionStore::Options, Key("Escapes", index + 1), QLatin1String(entry.name));
        }
    }
}
