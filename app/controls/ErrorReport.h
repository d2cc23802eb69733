#pragma once
// The one place where an error that no handler catches is shown to the user:
// a message box with the error's text, after which the program goes on.
// UI thread only.
#include <QString>

#include <exception>
#include <functional>

void ReportUnhandledError(const QString& message);
void ReportUnhandledError(const std::exception& error);

// A message that is no error (what a disconnect dropped): an information box,
// through the same hook.
void ReportNotice(const QString& message);

// Replaces the message box (tests record the message instead) and returns the
// previous hook; an empty hook restores the message box.
std::function<void(const QString&)> SetErrorReportHook(std::function<void(const QString&)> hook);
