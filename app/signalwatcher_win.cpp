#include "app/signalwatcher.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <windows.h>

namespace {

// The watcher that handles the console's events; guarded, since the system
// calls the handler on a thread of its own.
QMutex g_mutex;
SignalWatcher *g_watcher = nullptr;
bool g_handlerInstalled = false;

BOOL WINAPI handleConsoleEvent(DWORD event)
{
    {
        QMutexLocker locker(&g_mutex);
        if (!g_watcher)
            return FALSE; // the default handler ends the process
        QMetaObject::invokeMethod(g_watcher, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return TRUE;
    default:
        // Close, log-off, shut-down: the system ends the process as soon as
        // this returns (or after a few seconds). Keep it until the main
        // thread has stopped the jobs, joined the connections and returned
        // from main, which ends the process with its status.
        ::Sleep(INFINITE);
        return TRUE;
    }
}

} // namespace

SignalWatcher::SignalWatcher(QObject *parent)
    : QObject(parent)
{
    QMutexLocker locker(&g_mutex);
    if (g_watcher)
        return; // one watcher per process
    if (!g_handlerInstalled && !::SetConsoleCtrlHandler(handleConsoleEvent, TRUE))
        return;
    g_handlerInstalled = true;
    g_watcher = this;
    m_active = true;
}

SignalWatcher::~SignalWatcher()
{
    if (!m_active)
        return;
    // The handler stays installed (removing it could wait for a handler
    // that holds the process at a close) but passes events on from now on.
    QMutexLocker locker(&g_mutex);
    g_watcher = nullptr;
}

void SignalWatcher::onSignal()
{
    QCoreApplication::quit();
}
