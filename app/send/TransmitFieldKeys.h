#pragma once
// TTransmitFieldKeys: the transmit field's keys and clicks that send more
// than one key's bytes: Shift+Insert pastes the clipboard, the middle mouse
// button pastes the selection (where the platform has one), F1 to F12 but F10
// (which opens the menu bar) send the quick-send strings. They are taken before the field's key handling, and
// before any shortcut of the window, while the field has the focus.
//
// Threads: UI thread only.
#include <QObject>

#include <functional>

class LineDisplay;
class QKeyEvent;
class QWidget;

class TTransmitFieldKeys final : public QObject {
    Q_OBJECT
public:
    struct TActions {
        std::function<void()> PasteClipboard;
        std::function<void()> PasteSelection;
        std::function<void(int slot)> QuickSend; // 1..12
    };

    // Watches field, which owns this.
    TTransmitFieldKeys(LineDisplay& field, TActions actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The quick-send slot of a key (F1 = 1), 0 for any other; Shift+Insert -1.
    static int KeyMeaning(const QKeyEvent& key);

    LineDisplay& field_;
    QWidget* viewport_;
    TActions actions_;
};
