/*
 * Saves a window's position and size as four integers in the session options and applies them
 * again later. Store writes the values and Restore reads them back under the same keys. Size and
 * position are judged separately, so a rejected size doesn't discard a usable position.
 */
#include "app/monitor/MonitorPlacement.h"

#include "app/SessionStore.h"
#include "kit/Korvanemisc.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace MonitorPlacement {
namespace {

const QString kLeft = QStringLiteral("MonitorLeft");
const QString kTop = QStringLiteral("MonitorTop");
const QString kWidth = QStringLiteral("MonitorWidth");
const QString kHeight = QStringLiteral("MonitorHeight");
// Default for an absent value. It lies below kSmallest, so an absent size fails the range test by
// itself, while a position, which may be negative, is compared with it directly.
constexpr int kMissing = -1000000;
constexpr int kSmallest = 100;
constexpr int kLargest = 20000;

bool OnSomeScreen(const QRect& frame)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame))
            return true;
    }
    return false;
}

} // namespace

void Restore(QWidget& window, const QWidget* beside, TIniEditor& ini)
{
    const QString options = SessionStore::Options;
    TIniUpdate update(ini);
    const int left = ini.ReadInt(options, kLeft, kMissing);
    const int top = ini.ReadInt(options, kTop, kMissing);
    const int width = ini.ReadInt(options, kWidth, kMissing);
    const int height = ini.ReadInt(options, kHeight, kMissing);
    update.Finish();
    // The size is applied before the position is judged, because the screen test below uses the
    // window's resulting width and height.
    if (width >= kSmallest && height >= kSmallest && width <= kLargest && height <= kLargest)
        window.resize(width, height);
    if (left != kMissing && top != kMissing && OnSomeScreen(QRect(left, top, window.width(), window.height()))) {
        window.move(left, top);
        return;
    }
    // With no neighbour given, the window stays where it is.
    if (beside)
        window.move(beside->frameGeometry().topRight() + QPoint(8, 0));
}

void Store(const QWidget& window, TIniEditor& ini)
{
    const QString options = SessionStore::Options;
    TIniUpdate update(ini);
    ini.WriteInt(options, kLeft, window.x());
    ini.WriteInt(options, kTop, window.y());
    ini.WriteInt(options, kWidth, window.width());
    ini.WriteInt(options, kHeight, window.height());
    update.Finish();
}

} // namespace MonitorPlacement
