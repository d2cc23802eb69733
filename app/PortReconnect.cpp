/*
 * Keeps one wait per channel in waits_, where a non-empty Device means the channel is waiting.
 * DeviceLost starts a wait, and each watcher event runs DevicesChanged, which moves it from
 * present to gone to back again. The wait ends when the device returns or when the channel signals
 * ConnectionChanging.
 */
#include "app/PortReconnect.h"

#include "app/ChannelPanel.h"
#include "app/controls/EventBoundary.h"
#include "kit/Korvanemisc.h"
#include "platform/ports/PortWatcher.h"
#include "serial/FSerPort.h"

#include <QComboBox>
#include <QFile>

#include <sys/stat.h>

namespace {

bool DevicePresent(const QString& path)
{
    // stat follows symbolic links, so a by-id link whose target has vanished counts as absent.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

}

TPortReconnect::TPortReconnect(ChannelPanel& channel1, ChannelPanel& channel2, TIniEditor& ini, QObject* parent)
    : QObject(parent)
    , channels_{&channel1, &channel2}
    , ini_(ini)
{
    for (int i = 0; i < 2; ++i)
        connect(channels_[static_cast<std::size_t>(i)], &ChannelPanel::ConnectionChanging, this,
                [this, i] { EndWait(i); });
}

// Drops the subscription, whose callback holds this; the watcher must therefore still exist here
// or have been replaced through SetWatcher.
TPortReconnect::~TPortReconnect() { SetWatcher(nullptr); }

void TPortReconnect::SetWatcher(TPortWatcher* watcher)
{
    if (watcher_)
        watcher_->Unsubscribe(subscription_);
    watcher_ = watcher;
    if (watcher_)
        subscription_ = watcher_->Subscribe([this] { DevicesChanged(); });
}

void TPortReconnect::DeviceLost(int channel)
{
    if ((channel != 1 && channel != 2) || !SerForm)
        return;
    const auto index = static_cast<std::size_t>(channel - 1);
    const QString port = QString::fromStdString(SerForm->PortName(channel));
    const QString device = QString::fromStdString(SerForm->DeviceFor(port.toStdString()));
    if (!device.startsWith(QLatin1Char('/')))
        return;
    if (!ini_.ReadBool(QStringLiteral("Ports"), port + QStringLiteral("Reconnect"), true))
        return;
    // Gone starts true if the node has already disappeared. If it lingers, Gone stays false and
    // events are ignored until one finds the path missing; the next event that finds it present
    // reconnects.
    waits_[index] = {port, device, !DevicePresent(device)};
    channels_[index]->WriteNotice(QStringLiteral("waiting for ") + device);
}

QString TPortReconnect::WaitingFor(int channel) const
{
    if (channel != 1 && channel != 2)
        return {};
    return waits_[static_cast<std::size_t>(channel - 1)].Device;
}

void TPortReconnect::EndWait(int index)
{
    TWait& wait = waits_[static_cast<std::size_t>(index)];
    if (wait.Device.isEmpty())
        return;
    wait = {};
    channels_[static_cast<std::size_t>(index)]->WriteNotice(QString());
}

void TPortReconnect::DevicesChanged()
{
    for (std::size_t i = 0; i < waits_.size(); ++i) {
        // A copy, because the entry is cleared below while Port is still needed.
        const TWait wait = waits_[i];
        if (wait.Device.isEmpty())
            continue;
        if (!DevicePresent(wait.Device)) {
            waits_[i].Gone = true;
            continue;
        }
        if (!wait.Gone)
            continue;
        // Cleared before reconnecting, so a ConnectionChanging raised by the attempt finds no wait
        // in EndWait and leaves the notice alone.
        waits_[i] = {};
        ChannelPanel& channel = *channels_[i];
        // The user may have picked another COM meanwhile.
        if (channel.Connected() || channel.Controls().PortCombo->currentText() != wait.Port)
            continue;
        RunReportingErrors([&] { channel.Reconnect(); });
    }
}
