/*
 * Splits hint texts at a bar, stores them on widgets as dynamic properties and filters tooltip
 * events for the whole application. SetHint writes the properties and the tooltip that ShortHintOf
 * and LongHintOf read back. TApplicationEvents asks hintsEnabled_ first and calls onShowHint_ only
 * for a control that has a tooltip; Qt itself then shows it.
 */
#include "app/controls/Hints.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kHintProperty[] = "hint";
constexpr char kLongHintProperty[] = "longHint";

} // namespace

QString ShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return hint;
    return hint.left(bar);
}

QString LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return hint;
    // Only the first bar splits: "Open|Open a|b" gives "Open" and "Open a|b".
    return hint.mid(bar + 1);
}

QString TooltipText(const QString& shortHint)
{
    QString text = shortHint;
    // Pairs go first; otherwise "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void SetHint(QWidget* control, const QString& hint)
{
    if (!control)
        return;
    control->setProperty(kHintProperty, hint);
    control->setProperty(kLongHintProperty, LongHint(hint));
    control->setToolTip(TooltipText(ShortHint(hint)));
}

QString ShortHintOf(const QWidget* control)
{
    if (!control)
        return {};
    const QVariant hint = control->property(kHintProperty);
    // The property is preferred because the tooltip has lost its carriage returns.
    if (hint.isValid())
        return ShortHint(hint.toString());
    return control->toolTip();
}

QString LongHintOf(const QWidget* control)
{
    if (!control)
        return {};
    return control->property(kLongHintProperty).toString();
}

TApplicationEvents::TApplicationEvents(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ApplicationEvents"));
    if (qApp)
        qApp->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents()
{
    // qApp is null when the application object is already gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TApplicationEvents::SetOnShowHint(ShowHintHandler handler)
{
    onShowHint_ = std::move(handler);
}

void TApplicationEvents::SetHintsEnabled(HintsEnabled enabled)
{
    hintsEnabled_ = std::move(enabled);
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (hintsEnabled_ && !hintsEnabled_(control)) {
        // The event stops here, so a tooltip still up from another control has to be hidden by
        // hand.
        QToolTip::hideText();
        return true;
    }
    // A control without a tooltip passes the request on to its parent,
    // which this filter then sees in turn.
    if (control->toolTip().isEmpty())
        return false;
    if (onShowHint_)
        onShowHint_(ShortHintOf(control), control);
    return false;
}
