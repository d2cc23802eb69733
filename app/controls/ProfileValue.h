#pragma once
// Values of the INI file that must read back exactly as written (a session
// name, a folder). A read trims blanks around a value, drops one pair of
// quotes around it and keeps at most 255 bytes of it.
//
// Threads: the user-interface thread only (they read the file's encoding).
#include <QString>

#include <optional>

class TIniEditor;

// What to write so that a read gives text back whole: text itself, or text
// in quotes when it begins or ends with a blank or begins with a quote;
// nullopt when the file cannot give it back (beyond its encoding, or longer
// than a read keeps).
std::optional<QString> ExactProfileValue(TIniEditor& ini, const QString& text);
