#pragma once
// Session names the INI file cannot hold. A session name is both a key of the
// section "Sessions" and the name of the session's own section, so it must
// survive as either.
//
// Threads: any.
#include "platform/ini/ProfileEncoding.h"

#include <QString>

// An empty text when name can be used; otherwise a message for the user that
// says why not: it contains "[", "]", "=", a line end or another control
// character, or a character the file's encoding cannot hold (beyond Latin-1
// in a Latin-1 file, a lone surrogate in UTF-8); it begins or ends with a blank,
// which the file would drop; it begins with ";", which makes it a comment; it
// is longer than 255 characters; or it is one of the reserved section names
// "Sessions", "Options", "Ports" and "Quick send" in any letter case.
QString SessionNameProblem(const QString& name, ProfileEncoding encoding = ProfileEncoding::Latin1);

// True for the reserved section names, compared with a to z folded.
bool IsReservedSessionName(const QString& name);

// True when a and b name the same session: letters a to z compare without
// case, every other character unchanged.
bool SameSessionName(const QString& a, const QString& b);
