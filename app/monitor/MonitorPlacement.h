#pragma once
// Where the monitor window was: its place and size, kept in the session
// file's Options section (MonitorLeft, MonitorTop, MonitorWidth,
// MonitorHeight, in pixels). A place that no screen shows any more, or a
// size below the window's minimum, is not taken: the window then opens
// beside the main window.
//
// Threads: UI thread only. Errors: as the INI component's (reads fall back,
// a failed write is lost).
class QWidget;
class TIniEditor;

namespace MonitorPlacement {

// Places window as stored, else to the right of beside.
void Restore(QWidget& window, const QWidget* beside, TIniEditor& ini);
void Store(const QWidget& window, TIniEditor& ini);

} // namespace MonitorPlacement
