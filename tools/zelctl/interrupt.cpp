#include "interrupt.h"

#include <QThread>

#include <csignal>

namespace zelctl {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onSignal(int)
{
    g_interrupted = 1;
}

} // namespace

void catchInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The handler is reset once it has run: a second signal takes the
    // default action and ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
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
