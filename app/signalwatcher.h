#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the system's requests to end the program into a clean end of the
// event loop (QCoreApplication::quit()). One instance per process, created in
// the main thread after the application object. One implementation per
// platform:
// - signalwatcher_posix.cpp: SIGTERM and SIGINT; the signal handler only
//   writes a byte to a socket pair, and the main thread, woken by the
//   notifier, quits.
// - signalwatcher_win.cpp: the console's Ctrl+C, Ctrl+Break and close (and
//   log-off and shut-down); the handler posts the quit to the main thread,
//   and for a close holds the process until the exit path has run, since
//   the system ends it once the handler returns.
class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

    // False when the handlers could not be installed.
    bool isActive() const { return m_active; }

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};
