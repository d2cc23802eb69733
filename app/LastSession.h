#pragma once
// "Start with the last session", an option of the File menu, off by default:
// while it is on, a start that names no session on the command line applies
// the session that was in use at the last close instead of "noname".
//
// In section "Options" of the INI file: StartWithLast=True and
// LastSession=<name> (ProfileValue.h: in quotes where a read would change
// it; left out where a read would cut it, as a long name in UTF-8 can be),
// written by every save while the option is on and erased by a save while
// it is off (a file that never had the option does not change).
//
// Threads: the user-interface thread only. Errors: those of the INI
// component (reads fall back to the defaults).
#include <QString>
#include <QStringList>

class TIniEditor;

bool StartsWithLastSession(TIniEditor& ini);

// The session the first paint applies when the command line named none
// (arguments empty or blank): the last one where the option is on and one
// was saved, else fallback. A last name the file cannot hold as a session
// (edited by hand) gives fallback, and *why says so in one line.
QString StartSessionName(TIniEditor& ini, const QStringList& arguments, const QString& fallback, QString* why);

// Part of a save: the option and, while it is on, the current session.
void SaveLastSession(TIniEditor& ini, bool on, const QString& current);
