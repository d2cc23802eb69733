#pragma once
// The session name given on the command line. `arguments` excludes the
// program name. All arguments, each followed by one blank, are joined; the
// characters with codes up to 32 at both ends are removed; a non-empty result
// is reduced to its last path component (after the last "\", ":" or "/") and
// loses its extension (from the last "." on). No argument, or only blanks,
// leaves `current`; a name that SessionNameProblem refuses gives "noname".
// Never fails; pure function.
#include <QString>
#include <QStringList>

QString SessionNameFromArguments(const QStringList& arguments, const QString& current);
