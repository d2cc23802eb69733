/*
 * Carries a signal out of its handler through a pipe. OnSignal writes the signal's number as one
 * byte, and ReadPipe, called by the notifier in the event loop, emits Requested for each byte
 * read. The handler can reach no object, so the pipe's write end sits in a file-level variable,
 * which also tells whether an object is live.
 */
#include "platform/gui/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the pipe of the one live object; -1 without one.
volatile sig_atomic_t writeEnd = -1;

void OnSignal(int signalNumber)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = saved;
}

bool Install(int signalNumber, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, previous) == 0;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    int ends[2];
    // Non-blocking ends matter twice: the handler does not hang on a full pipe, and the loop in
    // ReadPipe ends once the pipe is empty. A second object leaves here with readEnd_ at -1, so
    // its destructor touches nothing.
    if (writeEnd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::ReadPipe);
    const bool term = Install(SIGTERM, &previousTerm_);
    const bool hangUp = Install(SIGHUP, &previousHangUp_);
    installed_ = term && hangUp;
}

TTerminationSignals::~TTerminationSignals()
{
    if (readEnd_ < 0)
        return;
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGHUP, &previousHangUp_, nullptr);
    // The previous handlers are back by now; the variable is reset before the close so that it
    // does not keep a closed descriptor's number.
    const int write = writeEnd;
    writeEnd = -1;
    ::close(write);
    // The notifier must go before the descriptor it watches is closed.
    delete notifier_;
    ::close(readEnd_);
}

void TTerminationSignals::ReadPipe()
{
    unsigned char numbers[16];
    ssize_t got;
    while ((got = ::read(readEnd_, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i)
            emit Requested(numbers[i]);
    }
}
