#pragma once
// F10 opens the first menu of a main window's menu bar, as on the common
// Linux desktops; the open menu then takes the keyboard (arrows, access keys,
// Escape). Alt with a menu's access key opens that menu through Qt itself.
//
// Threads: UI thread only. Errors: none.
class QMainWindow;

void OpenMenuBarWithF10(QMainWindow& window);
