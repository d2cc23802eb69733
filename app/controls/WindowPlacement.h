#pragma once
// Places a top-level window in the middle of the primary screen's available
// area (frame included). Does nothing without a screen, or where the platform
// places the windows itself (Wayland). UI thread only.
class QWidget;

// False where the platform does not let a program place its windows.
bool ProgramPlacesWindows();
void CentreOnScreen(QWidget* window);
