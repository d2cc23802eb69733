/*
 * Decides whether a text can serve as a session name and whether two names mean the same session.
 * Both the comparison and the reserved-name test go through FoldAZ, so they agree on which letters
 * are equal.
 */
#include "app/sessions/SessionName.h"

namespace {

constexpr qsizetype kMaxNameLength = 255;

// Only ASCII letters change, whatever the locale: "Com1" becomes "COM1", while "ä" and "Ä" stay
// different.
QString FoldAZ(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return folded;
}

bool IsControl(QChar c)
{
    // Tab (0x09) and line ends fall in the first range; a no-break space (0xA0) lies just past the
    // last one and is allowed.
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
}

} // namespace

bool IsReservedSessionName(const QString& name)
{
    const QString folded = FoldAZ(name);
    // The literals must be in capitals, since they are compared with the folded name.
    return folded == QLatin1String("SESSIONS") || folded == QLatin1String("OPTIONS")
           || folded == QLatin1String("PORTS") || folded == QLatin1String("QUICK SEND");
}

bool SameSessionName(const QString& a, const QString& b)
{
    return FoldAZ(a) == FoldAZ(b);
}

QString SessionNameProblem(const QString& name, ProfileEncoding encoding)
{
    // Pairing needs the neighbouring unit, so the whole text is tested before the loop looks at
    // single ones.
    if (encoding == ProfileEncoding::Utf8 && !QStringView(name).isValidUtf16())
        return QStringLiteral("a session name must not contain a lone surrogate character");
    for (const QChar c : name) {
        if (c == '[' || c == ']' || c == '=')
            return QStringLiteral("a session name must not contain \"[\", \"]\" or \"=\"");
        if (IsControl(c))
            return QStringLiteral("a session name must not contain line ends or other control characters");
        // "ÿ" (0xFF) is the last character allowed here; "Ā" (0x100) is refused.
        if (c.unicode() > 0xFF && encoding == ProfileEncoding::Latin1)
            return QStringLiteral("a session name must not contain \"%1\" (only Latin-1 characters in this file)")
                .arg(c);
    }
    // front and back need a non-empty text. An empty name passes this function, so callers must
    // refuse it themselves, as the new-session dialog does by its minimum length.
    if (!name.isEmpty() && (name.front() == ' ' || name.back() == ' '))
        return QStringLiteral("a session name must not begin or end with a blank");
    if (name.startsWith(';'))
        return QStringLiteral("a session name must not begin with \";\"");
    // The message spells the limit out, so it has to change together with kMaxNameLength.
    if (name.size() > kMaxNameLength)
        return QStringLiteral("a session name must not be longer than 255 characters");
    if (IsReservedSessionName(name))
        return QStringLiteral("\"%1\" is a reserved name").arg(name);
    return {};
}
