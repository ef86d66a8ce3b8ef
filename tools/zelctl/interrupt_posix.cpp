#include "interrupt.h"

#include <csignal>

namespace zelctl {

namespace {

void onSignal(int)
{
    noteInterrupt();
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

} // namespace zelctl
