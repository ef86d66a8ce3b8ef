#pragma once

// Ctrl-C while a job runs: the first SIGINT (or SIGTERM; on Windows Ctrl+C
// or Ctrl+Break) only raises a flag, so that the command can cancel the job
// before leaving; a second one ends the program at once. The handler is
// installed by interrupt_posix.cpp or interrupt_win.cpp.

namespace zelctl {

// Installs the handler; call once, from the main thread.
void catchInterrupt();
// Raises the flag; called by the handler (safe in a signal handler).
void noteInterrupt();
// True once SIGINT or SIGTERM has arrived.
bool interrupted();
// Sleeps up to `ms` milliseconds, returning early when interrupted.
void sleepUnlessInterrupted(int ms);

} // namespace zelctl
