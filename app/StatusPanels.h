#pragma once
// StatusPanels: the main window's status bar ("StatusBar"), four sunken
// panels in one row, two pixels apart:
//   0  370 px, left     the tooltip being shown; channel 1's notices
//   1   80 px, centred  channel 1's connection state ("disconnected" at first)
//   2  370 px, left     channel 2's notices
//   3  the rest, centred channel 2's connection state ("disconnected" at first)
// A panel keeps its text as set and shows it on one line (carriage returns
// and line feeds as blanks). A notice (why a connect failed, where other
// programs reach the port) is kept whole and shown as far as it fits, the
// middle of a long device path giving way first; a notice that is cut shows
// whole as its panel's tooltip (shown also while tooltips are turned off,
// and never mirrored into panel 0). While channel 1's notice
// stands, tooltips are not mirrored in panel 0; they are again once it is
// cleared.
//
// Threads: UI thread only. Errors: none; a panel outside 0..3 or a channel
// outside 1..2 is ignored.
#include <QStatusBar>
#include <QString>

#include <array>

class QLabel;

class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 25;

    explicit StatusPanels(QWidget* parent);

    // The text as set (panel 0 keeps the carriage returns of the tooltip it
    // mirrors) and the label that shows it.
    QString Text(int panel) const;
    void SetText(int panel, const QString& text);
    QLabel* Panel(int panel) const;

    // Channel 1 or 2's connection state and notice; an empty notice clears it.
    void SetChannelState(int channel, const QString& text);
    void SetChannelNotice(int channel, const QString& text);

    // The short hint of the tooltip being shown goes to panel 0, unless
    // channel 1's notice holds it.
    void MirrorHint(const QString& hint);

private:
    std::array<QLabel*, 4> panels_{};
    std::array<QString, 4> texts_{};
    bool channel1Notice_ = false;   // panel 0 holds channel 1's notice, not a tooltip
};
