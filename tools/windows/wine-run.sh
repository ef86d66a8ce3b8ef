#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, as the tests do: no window
# system, Wine's own messages off, the Qt and run-time libraries of the
# dependency prefix on the program's search path.
#   wine-run.sh [--deps PREFIX] PROGRAM.exe [ARGUMENT...]
#   ZEL_WINDOWS_DEPS   the dependency prefix (or --deps)
#   WINEPREFIX         the Wine prefix (default: see wine-prefix.sh)
set -euo pipefail
if [ "${1:-}" = "--deps" ]; then
    export ZEL_WINDOWS_DEPS="$2"
    shift 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/windows/wine-env.sh
. "$here/wine-env.sh"
exec "$ZEL_WINE" "$@"
