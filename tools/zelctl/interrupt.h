#pragma once

// Ctrl-C while a job runs: the first SIGINT (or SIGTERM) only raises a flag,
// so that the command can cancel the job before leaving; a second one ends
// the program at once.

namespace zelctl {

// Installs the handler; call once, from the main thread.
void catchInterrupt();
// True once SIGINT or SIGTERM has arrived.
bool interrupted();
// Sleeps up to `ms` milliseconds, returning early when interrupted.
void sleepUnlessInterrupted(int ms);

} // namespace zelctl
