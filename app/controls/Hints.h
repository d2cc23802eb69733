#pragma once
// Hints of the form "short|long". The short part is the control's tooltip; a
// carriage return in it breaks the tooltip into two lines. The long part is
// kept with the control (dynamic property "longHint") and shown nowhere.
// Without a bar both parts are the whole text. UI thread only.
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);

// The tooltip text of a short hint: carriage returns become line breaks.
QString TooltipText(const QString& shortHint);

// Gives `control` its hint: tooltip, and the properties "hint" and "longHint".
void SetHint(QWidget* control, const QString& hint);

// The short part of the control's hint, unchanged (carriage returns kept);
// the tooltip text for a control that has only a tooltip; empty otherwise.
QString ShortHintOf(const QWidget* control);
QString LongHintOf(const QWidget* control);

// The application-wide tooltip hook. Installed on the application object, it
// sees every tooltip request before the control does. A control whose window
// has tooltips switched off gets none; otherwise, for a control with a
// tooltip, the show-hint handler receives the short hint and the tooltip is
// still shown.
class TApplicationEvents : public QObject {
    Q_OBJECT
public:
    using ShowHintHandler = std::function<void(const QString& hintStr, QWidget* control)>;
    using HintsEnabled = std::function<bool(const QWidget* control)>;

    explicit TApplicationEvents(QObject* parent);
    ~TApplicationEvents() override;

    void SetOnShowHint(ShowHintHandler handler);
    void SetHintsEnabled(HintsEnabled enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShowHintHandler onShowHint_;
    HintsEnabled hintsEnabled_;
};
