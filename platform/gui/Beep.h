#pragma once
// The system's default message beep, replaceable for tests.
// UI thread only.
#include <functional>

// Sounds the default message beep (QApplication::beep) or runs the hook.
void SystemBeep();

// Replaces what SystemBeep does (tests count beeps) and returns the previous
// hook; an empty hook restores the system beep.
std::function<void()> SetBeepHook(std::function<void()> hook);
