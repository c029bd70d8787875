#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop with status 0 when the process is asked to stop (SIGTERM
// from a session's logout or a service manager, SIGINT from a terminal, SIGHUP
// when its terminal closes or the user logs out), so the application's objects
// are destroyed in order: held-back settings are written, the notes database
// is closed, the single-instance socket removed. The default action would end
// the process where it stands, with the signal as its status. A signal
// ignored when the watcher is made stays ignored: whoever started the program
// so (nohup, a shell's background job) meant it to outlive that signal.
//
// A signal handler may do almost nothing, so it only writes a byte to a pipe;
// the event loop reads it and quits. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up; the signals then
    // keep what they did before.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Emitted on the main thread before the event loop is asked to end.
    void terminationRequested(int signalNumber);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};
