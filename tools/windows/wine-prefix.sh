#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in, once (the first start of
# Wine takes a while), and reuses it: see wine-env.sh for where it lives.
# The user's temporary directory is set to one whose name has accents and a
# space, as a Windows user's may well have, so that every test run under
# Wine goes through such a path. Prints the prefix.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/windows/wine-env.sh
. "$here/wine-env.sh"

# The temporary directory of the Windows user, as Windows and as Linux path.
ZEL_WINE_TEMP='C:\users\Public\Temp\Año contable ñandú'
mkdir -p "$(dirname "$WINEPREFIX")"
exec 8>"$WINEPREFIX.lock"
flock 8
if [ ! -e "$WINEPREFIX/.zel-complete" ]; then
    echo "== Making the Wine prefix $WINEPREFIX" >&2
    rm -rf "$WINEPREFIX"
    "$ZEL_WINE" wineboot --init >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver64 -w 2>/dev/null || wineserver -w 2>/dev/null || true
    for variable in TEMP TMP; do
        "$ZEL_WINE" reg add 'HKCU\Environment' /v "$variable" /t REG_SZ /d "$ZEL_WINE_TEMP" /f >/dev/null 2>&1
    done
    "$ZEL_WINE" cmd /c mkdir "$ZEL_WINE_TEMP" >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver64 -w 2>/dev/null || true
    if [ ! -e "$WINEPREFIX/system.reg" ]; then
        echo "wineboot did not make the prefix $WINEPREFIX" >&2
        exit 1
    fi
    touch "$WINEPREFIX/.zel-complete"
fi
echo "$WINEPREFIX"
