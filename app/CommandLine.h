#pragma once
// The session name given on the command line. `arguments` excludes the
// program name. All arguments, each followed by one blank, are joined; the
// characters with codes up to 32 at both ends are removed; a non-empty result
// is reduced to its last path component (after the last "\", ":" or "/") and
// loses its extension (from the last "." on). No argument, or only blanks,
// leaves `current`; a name that reduces to nothing (".", "dir/", ".ses") or
// that SessionNameProblem refuses for a file in `encoding` gives "noname".
// When arguments were given but name no usable session, *why (if given)
// says so in one line for the user; otherwise it is left empty.
// Never fails; pure function.
#include "platform/ini/ProfileEncoding.h"

#include <QString>
#include <QStringList>

QString SessionNameFromArguments(const QStringList& arguments, const QString& current,
                                 ProfileEncoding encoding = ProfileEncoding::Latin1, QString* why = nullptr);
