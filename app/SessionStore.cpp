#include "app/SessionStore.h"

#include "app/ChannelPanel.h"
#include "app/LastSession.h"
#include "app/Main.h"
#include "app/controls/LatchButton.h"
#include "app/controls/LineSettingTables.h"
#include "app/controls/RateCombo.h"
#include "app/send/QuickSendStrings.h"
#include "app/send/SendMenu.h"
#include "app/ViewMenu.h"
#include "app/sessions/SessionName.h"
#include "kit/Korvanemisc.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

namespace SessionStore {
namespace {

QString KeyName(const SessionKey& key)
{
    return QString::fromLatin1(key.Name);
}

QComboBox* ComboOf(const ChannelPanel& channel, SessionSetting setting)
{
    const ChannelControls& controls = channel.Controls();
    switch (setting) {
    case SessionSetting::Port: return controls.PortCombo;
    case SessionSetting::Baud: return controls.BaudCombo;
    case SessionSetting::Parity: return controls.ParityCombo;
    case SessionSetting::DataBits: return controls.DataBitsCombo;
    case SessionSetting::StopBits: return controls.StopBitCombo;
    case SessionSetting::Handshake: return controls.HskCombo;
    default: return nullptr;
    }
}

LatchButton* ButtonOf(const ChannelPanel& channel, SessionSetting setting)
{
    if (setting == SessionSetting::RTS)
        return channel.Controls().RTSbtn;
    if (setting == SessionSetting::DTR)
        return channel.Controls().DTRbtn;
    return nullptr;
}

void RunChangeHandler(ChannelPanel& channel, SessionSetting setting)
{
    switch (setting) {
    case SessionSetting::Port: channel.PortComboChange(); break;
    case SessionSetting::Baud: channel.BaudComboChange(); break;
    case SessionSetting::Parity: channel.ParityComboChange(); break;
    case SessionSetting::DataBits: channel.DataBitsComboChange(); break;
    case SessionSetting::StopBits: channel.StopBitComboChange(); break;
    case SessionSetting::Handshake: channel.HskComboChange(); break;
    default: break;
    }
}

void SetLatched(LatchButton* button, bool down)
{
    // Latching from code: the click handler must not run.
    const QSignalBlocker quiet(button);
    button->setChecked(down);
}

void ResetChannel(TTermMain& window, int number)
{
    ChannelPanel& channel = window.Channel(number);
    // The button goes up without its click handler; the disconnect sequence
    // then closes the port (a closed one stays closed) and puts LEDs, port
    // combo, transmit field and status panel into the disconnected state.
    SetLatched(channel.Controls().ComPortBtn, false);
    channel.Disconnect();
    channel.Data().ResetAll();
}

QString CustomRateKey(int channel)
{
    return QString::fromLatin1(CustomRateKeys[channel - 1]);
}

// The stored index of the rate box; an "other..." with a rate the port
// takes gives the box that rate, one without counts as outside the list.
int ReadBaudItem(TTermMain& window, const QString& section, const SessionKey& key)
{
    RateCombo& combo = *window.Channel(key.Channel).Controls().BaudCombo;
    const int value = window.IniEditor().ReadInt(section, KeyName(key), key.Default);
    if (value != kOtherBaudItem) {
        combo.SetCustomRate(0);
        return value;
    }
    const qint32 rate = window.IniEditor().ReadInt(section, CustomRateKey(key.Channel), 0);
    const bool taken =
        rate >= static_cast<qint32>(kMinCustomBaudRate) && rate <= static_cast<qint32>(kMaxCustomBaudRate);
    combo.SetCustomRate(taken ? static_cast<unsigned>(rate) : 0);
    return taken ? value : -1;
}

void ApplyCombo(TTermMain& window, const QString& section, const SessionKey& key)
{
    ChannelPanel& channel = window.Channel(key.Channel);
    QComboBox* combo = ComboOf(channel, key.Setting);
    const int value = key.Setting == SessionSetting::Baud
                          ? ReadBaudItem(window, section, key)
                          : window.IniEditor().ReadInt(section, KeyName(key), key.Default);
    {
        // Selecting from code is not a user's choice; the handler runs once, below.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    }
    RunChangeHandler(channel, key.Setting);
}

void ApplyButton(TTermMain& window, const QString& section, const SessionKey& key)
{
    LatchButton* button = ButtonOf(window.Channel(key.Channel), key.Setting);
    SetLatched(button, window.IniEditor().ReadBool(section, KeyName(key), key.Default != 0));
}

void ApplyMode(TTermMain& window, const QString& section, const SessionKey& key)
{
    const qint32 value = window.IniEditor().ReadInt(section, KeyName(key), key.Default);
    window.Channel(key.Channel).SelectMode(static_cast<std::uint8_t>(value & 0xFF));
}

void SaveKey(TTermMain& window, const QString& section, const SessionKey& key)
{
    ChannelPanel& channel = window.Channel(key.Channel);
    TIniEditor& ini = window.IniEditor();
    if (QComboBox* combo = ComboOf(channel, key.Setting)) {
        ini.WriteInt(section, KeyName(key), combo->currentIndex());
        return;
    }
    if (LatchButton* button = ButtonOf(channel, key.Setting)) {
        ini.WriteBool(section, KeyName(key), button->isChecked());
        return;
    }
    ini.WriteInt(section, KeyName(key), channel.Data().Mode());
}

void SaveCustomRate(TTermMain& window, const QString& section, int channel)
{
    const RateCombo& combo = *window.Channel(channel).Controls().BaudCombo;
    TIniEditor& ini = window.IniEditor();
    if (combo.OtherSelected() && combo.CustomRate() != 0)
        ini.WriteInt(section, CustomRateKey(channel), static_cast<qint32>(combo.CustomRate()));
    else
        ini.EraseEntry(section, CustomRateKey(channel));
}

// The last name of a list that filled the list buffer is cut short: a name
// that is not in the file.
void DropCutName(TIniEditor& ini, QStringList& names)
{
    const QString missing = QStringLiteral("\n"); // no value in a file holds a line end
    if (!names.isEmpty() && ini.ReadStr(Sessions, names.last(), missing) == missing)
        names.removeLast();
}

void LoadSendOptions(TTermMain& window)
{
    TIniEditor& ini = window.IniEditor();
    for (int channel = 1; channel <= 2; ++channel) {
        const QString value = ini.ReadStr(Options, EnterSendsKey(channel), EnterSendsIniValue(kEnterSendsDefault));
        window.Channel(channel).SetEnterSends(EnterSendsFromIni(value));
    }
    window.SendMenu().QuickSend().Load(ini);
}

void SaveSendOptions(TTermMain& window)
{
    TIniEditor& ini = window.IniEditor();
    // A file that never had the option keeps its old form while Enter sends
    // the default.
    const QString missing = QStringLiteral("\n");
    for (int channel = 1; channel <= 2; ++channel) {
        const TEnterSends value = window.Channel(channel).EnterSends();
        const QString key = EnterSendsKey(channel);
        if (value != kEnterSendsDefault || ini.ReadStr(Options, key, missing) != missing)
            ini.WriteStr(Options, key, EnterSendsIniValue(value));
    }
    window.SendMenu().QuickSend().Save(ini);
}

} // namespace

void Apply(TTermMain& window)
{
    // Resetting may serve port events; the file is read after it, once.
    ResetChannel(window, 1);
    ResetChannel(window, 2);
    TIniUpdate reading(window.IniEditor());
    window.SetShowHints(window.IniEditor().ReadBool(Options, Hints, HintsDefault));
    LoadSendOptions(window);
    window.ViewMenu().ReadOptions(window.IniEditor());
    const QString section = window.SessionName();
    for (const SessionKey& key : SessionKeys) {
        switch (key.Setting) {
        case SessionSetting::RTS:
        case SessionSetting::DTR: ApplyButton(window, section, key); break;
        case SessionSetting::Mode: ApplyMode(window, section, key); break;
        default: ApplyCombo(window, section, key); break;
        }
    }
    static_cast<void>(reading.Finish()); // reads only: nothing to write
}

std::optional<TIniWriteError> Save(TTermMain& window)
{
    TIniEditor& ini = window.IniEditor();
    TIniUpdate writing(ini);
    const QString section = window.SessionName();
    QStringList names;
    ini.ReadSection(Sessions, names);
    DropCutName(ini, names);
    names.append(section);
    for (const QString& name : names)
        ini.WriteStr(Sessions, name, QStringLiteral(" "));
    ini.WriteBool(Options, Hints, window.ShowHints());
    SaveLastSession(ini, window.startLastItem->isChecked(), section);
    SaveSendOptions(window);
    window.Folders().Save(ini);
    window.ViewMenu().WriteOptions(ini);
    // Only a hand-edited list can make a reserved name current; its settings
    // would land among the sessions, the options or the port table.
    if (!IsReservedSessionName(section)) {
        for (const SessionKey& key : SessionKeys)
            SaveKey(window, section, key);
        SaveCustomRate(window, section, 1);
        SaveCustomRate(window, section, 2);
    }
    return writing.Finish();
}

} // namespace SessionStore
