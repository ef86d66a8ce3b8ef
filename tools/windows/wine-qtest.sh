#!/usr/bin/env bash
# ctest's runner of the Windows test programs (the cross-build's
# CMAKE_CROSSCOMPILING_EMULATOR): QtTest on Windows sends its log to the
# debugger when the program has no console, and Wine gives a program whose
# output is a pipe none. So the log goes to a file, printed once the test
# has ended; the test's status is this script's.
#   wine-qtest.sh [--deps PREFIX] TEST.exe [ARGUMENT...]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
deps=()
if [ "${1:-}" = "--deps" ]; then
    deps=(--deps "$2")
    shift 2
fi
log="$(mktemp)"
"$here/wine-run.sh" "${deps[@]}" "$@" -o "Z:${log//\//\\},txt"
status=$?
cat "$log"
rm -f "$log"
exit "$status"
