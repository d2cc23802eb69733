#pragma once
// The program's own command-line options, read before the application object
// exists (so --help and --version need no display): --help (-h), --version
// (-V), and "--", after which every argument belongs to the session name.
// Qt's own options (-platform, -style, -display...) are left for Qt, with
// their values. Any other argument that starts with "-" is an unknown option.
// The remaining arguments, in order, are the session arguments.
//
// Threads: pure functions, any thread.
#include <QString>
#include <QStringList>

enum class TStartAction { Run, Help, Version, Refuse };

struct TProgramOptions {
    TStartAction Action = TStartAction::Run;
    QStringList SessionArguments;
    QString Error;   // Refuse: the one-line reason
};

// arguments excludes the program name.
TProgramOptions ParseProgramOptions(const QStringList& arguments);

// What --help prints: usage, the options and the session file in use.
QString UsageText(const QString& iniPath);
// What --version prints.
QString VersionText();
