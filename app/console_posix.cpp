#include "app/console.h"

void releaseOwnConsole()
{
    // A terminal is never opened for the program here.
}
