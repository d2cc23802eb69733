#pragma once
// Runs one of the window's handlers where Qt calls it (a signal, a key
// handler of a display): an exception that leaves the handler is shown once
// through ReportUnhandledError and goes no further, so it never unwinds
// through Qt's own frames, which are not built to be unwound. The program
// then goes on. UI thread only.
#include "app/controls/ErrorReport.h"

#include <exception>
#include <utility>

template <typename Handler>
void RunReportingErrors(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ReportUnhandledError(error);
    } catch (...) {
        ReportUnhandledError(QStringLiteral("unknown error"));
    }
}

// A slot for Qt to call that runs `handler` as above.
template <typename Handler>
auto ReportingErrors(Handler handler)
{
    return [handler = std::move(handler)]() mutable { RunReportingErrors(handler); };
}
