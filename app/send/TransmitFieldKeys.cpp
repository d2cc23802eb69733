/*
 * Catches a few keys and the middle mouse button before the transmit field handles them, and runs
 * the matching action. Keys arrive at the field and mouse presses at its viewport, so one filter
 * object watches both. It is a child of the field and goes with it. Returning true from the filter
 * keeps an event from the field.
 */
#include "app/send/TransmitFieldKeys.h"

#include "app/controls/EventBoundary.h"
#include "platform/display/LineDisplay.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Lies outside 0 (not ours) and 1 to 12 (F1 to F12), the other results of KeyMeaning.
constexpr int kShiftInsert = -1;

} // namespace

TTransmitFieldKeys::TTransmitFieldKeys(LineDisplay& field, TActions actions)
    : QObject(&field)
    , field_(field)
    , viewport_(field.viewport())
    , actions_(std::move(actions))
{
    field.installEventFilter(this);
    viewport_->installEventFilter(this);
}

int TTransmitFieldKeys::KeyMeaning(const QKeyEvent& key)
{
    // Insert on the numeric keypad carries the keypad modifier as well; dropping it lets both
    // Insert keys paste.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier)
        return kShiftInsert;
    // F10 opens the menu bar from every control, the transmit field too.
    if (key.key() == Qt::Key_F10)
        return 0;
    if (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F12 && modifiers == Qt::NoModifier)
        return key.key() - Qt::Key_F1 + 1;
    return 0;
}

bool TTransmitFieldKeys::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport as taken at the start: events reach the filter while the
    // field is being destroyed too, when it is no scroll area any more.
    if (watched == viewport_) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton || !field_.isEnabled())
            return false;
        field_.setFocus(Qt::MouseFocusReason);
        if (actions_.PasteSelection)
            RunReportingErrors(actions_.PasteSelection);
        return true;
    }
    if (watched != &field_)
        return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int meaning = KeyMeaning(*key);
    if (meaning == 0)
        return false;
    key->accept();
    // An accepted ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing a
    // shortcut. The action waits for that KeyPress, or one stroke would run it twice.
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    if (meaning == kShiftInsert) {
        if (actions_.PasteClipboard)
            RunReportingErrors(actions_.PasteClipboard);
        return true;
    }
    if (actions_.QuickSend)
        RunReportingErrors([&] { actions_.QuickSend(meaning); });
    return true;
}
