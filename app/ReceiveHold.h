#pragma once
// ReceiveHold: holding one channel's receive display so that its history can
// be read and copied while bytes keep arriving. Held, every byte is stored and
// laid out as always, but the view, the caret and the selection stay where
// the user put them; the hold text, "held: 1234 new bytes", counts what came
// meanwhile (refreshed a few times a second). Releasing returns to the
// display's own rule: the selection emptied, the caret after the newest byte,
// the newest data in view. Scroll Lock in the receive display holds and
// releases it, as the View menu's "Hold display" does.
//
// Threads: UI thread only. Errors: none.
#include <QObject>
#include <QString>
#include <QTimer>

class ChannelData;
class QWidget;

class ReceiveHold : public QObject {
    Q_OBJECT
public:
    // display is the receive display whose Scroll Lock key holds; both
    // outlive this object.
    ReceiveHold(ChannelData& data, QWidget& display, QObject* parent);

    bool Held() const;
    void SetHeld(bool held);
    void Toggle() { SetHeld(!Held()); }
    // "held: N new bytes" while held, else empty.
    QString Text() const;

signals:
    void HeldChanged(bool held);
    void TextChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();

    ChannelData& data_;
    QTimer refresh_;
    QString shown_;
};
