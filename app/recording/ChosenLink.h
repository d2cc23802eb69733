#pragma once
// A file chosen in a capture or log dialog may be a symbolic link the user
// picked on purpose. The recording itself never follows a link (TRecordFile),
// so such a choice is resolved once, here, to the file it leads to, which the
// user is then asked about by name.
//
// Threads: any (file system only).
#include <QString>

// The file the link at path leads to: the resolved path of an existing
// target, else (a link that points where nothing is yet) its own target made
// absolute. Empty when path is no symbolic link.
QString ChosenLinkTarget(const QString& path);
