/*
 * Frees the console only when no other process shares it.
 */
#include "app/console.h"

#include <windows.h>

void releaseOwnConsole()
{
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) == 1)
        ::FreeConsole();
}
