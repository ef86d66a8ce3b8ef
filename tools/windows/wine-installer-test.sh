#!/usr/bin/env bash
# The installer under Wine: a silent install (/S) puts the program, its
# libraries and plugins, the examples, the Start-menu entry and the log-in
# entry in place; the installed program (with no library from the build on
# its path) starts headless and answers "110" and "180"; the silent
# uninstaller then leaves the prefix as it found it, files and registry.
# Binds 127.0.0.1:1984: run it in a private network namespace.
#   wine-installer-test.sh INSTALLER
set -uo pipefail
installer="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/windows/wine-env.sh
. "$here/wine-env.sh"
unset WINEPATH ZEL_WINDOWS_DEPS

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "PASS: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
wine_wait() { /usr/lib/wine/wineserver64 -w 2>/dev/null || true; }
request() {
    timeout 60 bash -c 'exec 3<>/dev/tcp/127.0.0.1/1984 && printf "%s|#CQ#" "$1" >&3 && cat <&3' request "$1" 2>/dev/null
}

drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/Program Files/ZELAccelerator"
menu_dir="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZELAccelerator"
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZELAccelerator'
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# What the prefix holds, leaving out temporary files and Wine's own logs.
snapshot() {
    wine_wait
    (cd "$drive_c" && find . \( -path './users/*/Temp' -o -path './users/*/AppData/Local/Temp' -o -path './windows/temp' \
        -o -path './windows/logs' \) -prune -o -print | LC_ALL=C sort) >"$1"
    cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | grep -i 'zelaccelerator' | LC_ALL=C sort >>"$1"
}

snapshot "$work/before"
wine_wait
"$ZEL_WINE" "$installer" /S
status=$?
wine_wait
if [ "$status" = 0 ]; then ok "the installer ends with status 0"; else fail "the installer ended with status $status"; fi

missing=()
for file in zelaccelerator.exe zelctl.exe uninstall.exe Qt5Core.dll Qt5Gui.dll Qt5Network.dll Qt5Widgets.dll \
    libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll platforms/qwindows.dll \
    examples/jobs/080100.json examples/ledgers/080100-small.txt; do
    [ -e "$install_dir/$file" ] || missing+=("$file")
done
if [ "${#missing[@]}" -eq 0 ]; then ok "the program, its libraries, plugins and examples are installed"; else fail "not installed: ${missing[*]}"; fi
if [ -e "$menu_dir/ZELAccelerator.lnk" ]; then ok "the Start-menu entry is there"; else fail "no Start-menu entry in $menu_dir"; fi
run_value="$("$ZEL_WINE" reg query "$run_key" /v ZELAccelerator 2>/dev/null | tr -d '\r')"
if grep -q 'C:\\Program Files\\ZELAccelerator\\zelaccelerator.exe' <<<"$run_value"; then
    ok "the program starts at log-in"
else
    fail "no log-in entry: $run_value"
fi
if "$ZEL_WINE" reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | grep -q 'uninstall.exe" /S'; then
    ok "Programs and Features lists the uninstaller"
else
    fail "no uninstall entry"
fi

# The installed program, as it was installed.
"$ZEL_WINE" "C:\\Program Files\\ZELAccelerator\\zelaccelerator.exe" --headless 2>"$work/service.log" &
service=$!
reply=
for _ in $(seq 1 240); do
    reply="$(request 110)"
    [ -n "$reply" ] && break
    kill -0 "$service" 2>/dev/null || break
    sleep 0.25
done
if [[ "$reply" == "00|110|{"* ]]; then ok "the installed program answers 110"; else fail "the installed program answered 110 with: $reply"; tail -5 "$work/service.log"; fi
expected="$(sha1sum "$install_dir/examples/ledgers/080100-small.txt" | cut -c1-40)"
reply="$(request '180|C:\Program Files\ZELAccelerator\examples\ledgers\080100-small.txt')"
if [ "$reply" = "00|180|$expected" ]; then ok "the installed program answers 180"; else fail "180 answered: $reply"; fi
request 170 >/dev/null
wait "$service"
status=$?
if [ "$status" = 0 ]; then ok "the installed program ends on 170 with status 0"; else fail "the installed program ended with $status"; fi

# The uninstaller runs a copy of itself from the temporary directory and
# returns at once; Wine's server ends when that copy has.
"$ZEL_WINE" "C:\\Program Files\\ZELAccelerator\\uninstall.exe" /S
wine_wait
snapshot "$work/after"
if cmp -s "$work/before" "$work/after"; then
    ok "the uninstaller leaves nothing behind"
else
    fail "the uninstaller left this behind:"
    diff "$work/before" "$work/after" | head -30
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
