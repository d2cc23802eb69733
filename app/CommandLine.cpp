#include "app/CommandLine.h"

#include "app/sessions/SessionName.h"

namespace {

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

bool IsPathSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('/');
}

QString TrimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString LastPathComponent(const QString& path)
{
    for (qsizetype i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1]))
            return path.mid(i);
    }
    return path;
}

QString WithoutExtension(const QString& name)
{
    for (qsizetype i = name.size(); i > 0; --i) {
        const QChar c = name[i - 1];
        if (c == QLatin1Char('.'))
            return name.left(i - 1);
        if (IsPathSeparator(c))
            return name;
    }
    return name;
}

// The text in one line of a message: control characters show as "?".
QString Printable(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return shown;
}

} // namespace

QString SessionNameFromArguments(const QStringList& arguments, const QString& current, ProfileEncoding encoding,
                                 QString* why)
{
    QString ignored;
    QString& reason = why != nullptr ? *why : ignored;
    reason.clear();
    if (arguments.isEmpty())
        return current;
    QString joined;
    for (const QString& argument : arguments)
        joined += argument + QLatin1Char(' ');
    const QString trimmed = TrimControls(joined);
    if (trimmed.isEmpty()) {
        reason = QStringLiteral("the command line names no session; using \"%1\"").arg(current);
        return current;
    }
    const QString name = WithoutExtension(LastPathComponent(trimmed));
    // The empty name has no section to save to.
    if (name.isEmpty()) {
        reason = QStringLiteral("\"%1\" names no session (nothing is left without folder and extension); "
                                "using \"noname\"").arg(Printable(trimmed));
        return QStringLiteral("noname");
    }
    // A name the INI file cannot hold as a key and a section would save the
    // session where it can never be read back, or into the list or options.
    const QString problem = SessionNameProblem(name, encoding);
    if (!problem.isEmpty()) {
        reason = QStringLiteral("\"%1\" cannot be a session name: %2; using \"noname\"").arg(Printable(name), problem);
        return QStringLiteral("noname");
    }
    return name;
}
