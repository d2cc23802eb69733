#pragma once
// Hot-plug for the window's two channels: when a connected channel's device
// vanishes (the channel has already disconnected), the channel waits for a
// device of the same name (the path its COM stands for, a
// /dev/serial/by-id/... name where the table uses one) and, once the system
// reports it back, connects once more through its connect button, with its
// current settings, RTS and DTR included. The name must have been seen
// gone first: a device node that lingers after its hang-up is no return. Meanwhile the channel's notice
// reads "waiting for <name>". A reconnect that fails shows its reason like
// any failed connect and the channel stays disconnected. The user's own
// connect or disconnect, and applying a session, end the wait. A COM whose
// "COMnReconnect" in section Ports is False, and a port that is no device
// path (a virtual or network port), is not waited for.
//
// Threads: UI thread; the watcher's events come from the event loop.
// Errors: a failure inside a reconnect is shown once and goes no further.
#include <QObject>
#include <QString>

#include <array>

class ChannelPanel;
class TIniEditor;
class TPortWatcher;

class TPortReconnect : public QObject {
    Q_OBJECT
public:
    TPortReconnect(ChannelPanel& channel1, ChannelPanel& channel2, TIniEditor& ini, QObject* parent = nullptr);
    ~TPortReconnect() override;

    // Where plugging is heard from; null: nowhere.
    void SetWatcher(TPortWatcher* watcher);

    // The channel's device was lost and the channel disconnected.
    void DeviceLost(int channel);
    // The name channel waits for; empty when it does not wait.
    QString WaitingFor(int channel) const;

private:
    struct TWait {
        QString Port;     // the COM the channel had
        QString Device;   // the path that must come back
        bool Gone = false; // the path was seen missing since the loss
    };

    void DevicesChanged();
    void EndWait(int index);

    std::array<ChannelPanel*, 2> channels_;
    TIniEditor& ini_;
    TPortWatcher* watcher_ = nullptr;
    int subscription_ = 0;
    std::array<TWait, 2> waits_{};
};
