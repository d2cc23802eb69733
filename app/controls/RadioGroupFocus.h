#pragma once
// Tab and Shift+Tab enter a group of radio buttons at its selected button,
// from either side, as on other desktops; Qt on its own enters it at the
// first button in the direction of travel. The group stays one stop of the
// tab cycle; the arrow keys move within it as before.
//
// Threads: UI thread only. Errors: none.
class QButtonGroup;

void EnterAtSelectedButton(QButtonGroup& group);
