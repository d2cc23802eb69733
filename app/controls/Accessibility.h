#pragma once
// The accessibility interfaces of the program's own widgets, which Qt cannot
// describe by itself: the latching buttons (their actions do what a click
// does), the LEDs (named, with on/off as their checked state) and the line
// displays (their visible lines through the Text interface); and of the
// combo boxes given an accessible name, which Qt on Linux would name by
// their current item. Installed once for the process; later calls do nothing.
//
// Threads: UI thread only. Errors: none.
class TLedCheck;

void InstallAccessibility();

// The LED's colour tells its line's state while it is lit (lime on, red
// off), as the CTS and DSR LEDs do; other LEDs are on while lit.
void ShowLineStateByColour(TLedCheck& led);
