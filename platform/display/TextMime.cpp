/*
 * Answers clipboard requests from stored bytes or from a build function, with every query passing
 * through Offered, so that built text disappears together with its owner.
 */
#include "platform/display/TextMime.h"

#include <utility>

namespace {

constexpr QLatin1String kPlainText("text/plain");
constexpr QLatin1String kUtf8Text("text/plain;charset=utf-8");

} // namespace

TextMime::TextMime(QByteArray utf8)
    : utf8_(std::move(utf8))
{
}

TextMime::TextMime(const QObject* owner, std::function<QByteArray()> build)
    : onRequest_(true)
    , owner_(owner)
    , build_(std::move(build))
{
}

bool TextMime::Offered() const
{
    // The QPointer turns null when the owner is destroyed.
    return !onRequest_ || owner_;
}

bool TextMime::hasFormat(const QString& mimeType) const
{
    return Offered() && (mimeType == kUtf8Text || mimeType == kPlainText);
}

QStringList TextMime::formats() const
{
    if (!Offered())
        return {};
    return {QString(kUtf8Text), QString(kPlainText)};
}

QVariant TextMime::retrieveData(const QString& mimeType, QMetaType) const
{
    // Checked again, as a client may ask after the owner has gone.
    if (!hasFormat(mimeType))
        return {};
    return onRequest_ ? build_() : utf8_;
}
