# Sourced: the environment the Windows programs run in under Wine.
#   ZEL_WINE             the Wine loader (Debian installs it outside PATH)
#   WINEPREFIX           default: <cache>/wineprefix-<Wine version>, made
#                        by wine-prefix.sh
#   WINEPATH             the Qt and run-time libraries of ZEL_WINDOWS_DEPS
# No display: the programs under test are console programs, and Qt's
# offscreen platform serves the tests that make a GUI application.
ZEL_WINE="${ZEL_WINE:-/usr/lib/wine/wine64}"
zel_wine_version="$("$ZEL_WINE" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' '_')"
export WINEPREFIX="${WINEPREFIX:-${ZEL_WINDOWS_CACHE:-/var/cache/zelaccelerator-windows}/wineprefix-$zel_wine_version}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here needs them, and asking for them would wait
# for a download dialog. No menu builder: it would copy the Start-menu
# entries the installer makes into the Linux user's desktop menus.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${ZEL_WINDOWS_DEPS:-}" ]; then
    export WINEPATH="Z:${ZEL_WINDOWS_DEPS//\//\\}\\qt\\bin"
fi
export ZEL_WINE
