#include "interrupt.h"

#include <windows.h>

namespace zelctl {

namespace {

BOOL WINAPI onConsoleEvent(DWORD event)
{
    // The first Ctrl+C or Ctrl+Break is noted; a second one, or a close of
    // the console, goes to the default handler, which ends the program.
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && !interrupted()) {
        noteInterrupt();
        return TRUE;
    }
    return FALSE;
}

} // namespace

void catchInterrupt()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace zelctl
