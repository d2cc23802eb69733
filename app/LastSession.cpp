/*
 * Keeps the name of the session in use at a save and offers it at the next start. StartSessionName
 * decides from the arguments, the option and the stored name, in that order, and any miss gives
 * the fallback. SaveLastSession writes the two keys it reads.
 */
#include "app/LastSession.h"

#include "app/SessionStore.h"
#include "app/controls/ProfileValue.h"
#include "app/sessions/SessionName.h"
#include "kit/Korvanemisc.h"

namespace {

const QString kStartWithLast = QStringLiteral("StartWithLast");
const QString kLastSession = QStringLiteral("LastSession");

bool NamesNoSession(const QStringList& arguments)
{
    // Joining first makes an empty list and a list of blank arguments look alike.
    return arguments.join(QLatin1Char(' ')).trimmed().isEmpty();
}

} // namespace

bool StartsWithLastSession(TIniEditor& ini)
{
    return ini.ReadBool(SessionStore::Options, kStartWithLast, false);
}

QString StartSessionName(TIniEditor& ini, const QStringList& arguments, const QString& fallback, QString* why)
{
    if (!NamesNoSession(arguments) || !StartsWithLastSession(ini))
        return fallback;
    const QString last = ini.ReadStr(SessionStore::Options, kLastSession, QString());
    // Reached with the option on when no name was stored, as SaveLastSession leaves it for a name
    // it cannot keep.
    if (last.isEmpty())
        return fallback;
    const QString problem = SessionNameProblem(last, ini.Encoding());
    if (!problem.isEmpty()) {
        // Written only on refusal and not cleared otherwise, so the caller passes in an empty
        // string.
        if (why != nullptr)
            *why = QStringLiteral("the last session cannot be a session name: %1; using \"%2\"")
                       .arg(problem, fallback);
        return fallback;
    }
    return last;
}

void SaveLastSession(TIniEditor& ini, bool on, const QString& current)
{
    if (!on) {
        // Both keys go, so no old name comes back when the option is turned on later.
        ini.EraseEntry(SessionStore::Options, kStartWithLast);
        ini.EraseEntry(SessionStore::Options, kLastSession);
        return;
    }
    ini.WriteBool(SessionStore::Options, kStartWithLast, true);
    // A name a read would cut or change is not kept: the next start is "noname".
    if (const std::optional<QString> value = ExactProfileValue(ini, current))
        ini.WriteStr(SessionStore::Options, kLastSession, *value);
    else
        ini.EraseEntry(SessionStore::Options, kLastSession);
}
