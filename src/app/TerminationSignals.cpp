#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the write end is all the handler touches.
int pipeEnds[2] = {-1, -1};

// What each watched signal did before the watcher took it, put back when the
// watcher goes; unset for one it left alone.
std::optional<struct sigaction> previousActions[std::size(watchedSignals)];

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // A full pipe already holds a request to stop; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void restorePrevious()
{
    for (std::size_t i = 0; i < std::size(watchedSignals); ++i) {
        if (previousActions[i])
            ::sigaction(watchedSignals[i], &*previousActions[i], nullptr);
        previousActions[i].reset();
    }
}

void closePipe()
{
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (pipeEnds[0] != -1 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(watchedSignals); ++i) {
        struct sigaction previous = {};
        const bool asked = ::sigaction(watchedSignals[i], nullptr, &previous) == 0;
        // Whoever started the program chose to ignore it (nohup, a background
        // job of a shell without job control): that choice is kept.
        if (asked && previous.sa_handler == SIG_IGN)
            continue;
        if (!asked || ::sigaction(watchedSignals[i], &action, nullptr) != 0) {
            restorePrevious();
            closePipe();
            return;
        }
        previousActions[i] = previous;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

TerminationSignals::~TerminationSignals()
{
    if (m_notifier == nullptr)
        return;
    restorePrevious();
    delete m_notifier;
    m_notifier = nullptr;
    closePipe();
}

void TerminationSignals::readSignals()
{
    char bytes[16];
    ssize_t count = 0;
    int last = 0;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0)
        last = bytes[count - 1];
    if (last == 0)
        return;
    Q_EMIT terminationRequested(last);
    // Every note is written when it is made, and what the settings hold back is
    // written as the loop ends, so nothing waits for a window to agree to close
    // (the first-run language sheet never would).
    QCoreApplication::exit(0);
}
