/*
 * Keeps the process-wide interrupt flag that signal handlers set and long waits poll. Sleeps run
 * in 20 ms steps so an interrupt is noticed quickly.
 */
#include "interrupt.h"

#include <QThread>

#include <csignal>

namespace zelctl {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

} // namespace

void noteInterrupt()
{
    g_interrupted = 1;
}

bool interrupted()
{
    return g_interrupted != 0;
}

void sleepUnlessInterrupted(int ms)
{
    for (int slept = 0; slept < ms && !interrupted(); slept += 20)
        QThread::msleep(20);
}

} // namespace zelctl
