/*
 * Hooks the program's own interface classes into Qt's accessibility framework.
 * InstallAccessibility registers OwnWidgets as a factory, and Qt then calls it whenever an object
 * without an interface is queried; the class name alone decides which wrapper is built.
 */
#include "app/controls/Accessibility.h"

#include "app/controls/AccessibleComboBox.h"
#include "app/controls/AccessibleLatchButton.h"
#include "app/controls/AccessibleLed.h"
#include "app/controls/AccessibleLineDisplay.h"
#include "app/controls/LatchButton.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"

#include <QAccessible>
#include <QComboBox>

namespace {

// Asked for every class of an object's hierarchy, most derived first.
QAccessibleInterface* OwnWidgets(const QString& className, QObject* object)
{
    // The name comes from the object's own class hierarchy, so a match is what makes the unchecked
    // cast valid; a subclass is caught when its base name is asked for.
    if (className == QLatin1String("LatchButton"))
        return new AccessibleLatchButton(static_cast<LatchButton*>(object));
    if (className == QLatin1String("TLedCheck"))
        return new AccessibleLed(static_cast<TLedCheck*>(object));
    if (className == QLatin1String("LineDisplay"))
        return new AccessibleLineDisplay(static_cast<LineDisplay*>(object));
    // Only the boxes that were named; the others keep Qt's interface.
    if (className == QLatin1String("QComboBox") && !static_cast<QWidget*>(object)->accessibleName().isEmpty())
        return new AccessibleComboBox(static_cast<QComboBox*>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    // A second registration would put the same factory in Qt's list twice.
    installed = true;
    QAccessible::installFactory(OwnWidgets);
}

void ShowLineStateByColour(TLedCheck& led)
{
    led.setProperty(AccessibleLed::kLineStateByColour, true);
}
