#!/usr/bin/env bash
# The tray program (no arguments) under Wine on an X server (Xvfb) with a
# tray host (trayer): it answers "110", its icon docks in the host's panel
# (Wine's explorer.exe draws the icons of Windows programs there), it ends
# on "170" with status 0 and the icon leaves the panel. (The message for a
# missing tray cannot be shown here: Wine, like Windows, always offers its
# own tray, with or without an X tray host.)
# Binds 127.0.0.1:1984: run it in a private network namespace.
#   wine-tray-test.sh WINDOWS_BUILD_DIR DEPS_PREFIX
set -uo pipefail
win_build="$1"
export ZEL_WINDOWS_DEPS="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/windows/wine-env.sh
. "$here/wine-env.sh"

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "PASS: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
request() {
    timeout 10 bash -c 'exec 3<>/dev/tcp/127.0.0.1/1984 && printf "%s|#CQ#" "$1" >&3 && cat <&3' request "$1" 2>/dev/null
}
# The windows embedded in the tray host's panel.
docked() {
    local panel
    panel="$(xdotool search --name '^panel$' 2>/dev/null | head -n 1)"
    [ -n "$panel" ] && xwininfo -tree -id "$panel" 2>/dev/null | grep -c 'explorer.exe'
}
# wait_icons -gt|-le: waits up to 10 s until the number of docked icons is
# greater than (or at most) the number before the program; sets $icons.
wait_icons() {
    for _ in $(seq 1 40); do
        icons="$(docked)"
        [ "${icons:-0}" "$1" "${before:-0}" ] && return 0
        sleep 0.25
    done
    return 1
}
wait_gone() { # PID SECONDS: sets $status
    status=timeout
    for _ in $(seq 1 $(($2 * 4))); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            status=$?
            return
        fi
        sleep 0.25
    done
    kill -KILL "$1" 2>/dev/null
}

display=:$((50 + $$ % 40))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" ${trayer:-} 2>/dev/null' EXIT
export DISPLAY="$display"
for _ in $(seq 1 40); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.25; done

# A tray host.
trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 24 >/dev/null 2>&1 &
trayer=$!
sleep 1
before="$(docked)"
"$ZEL_WINE" "$win_build/zelaccelerator.exe" >/dev/null 2>&1 &
program=$!
reply=
for _ in $(seq 1 120); do
    reply="$(request 110)"
    [ -n "$reply" ] && break
    sleep 0.25
done
if [[ "$reply" == "00|110|{"* ]]; then ok "with a tray the program answers 110"; else fail "with a tray 110 answered: $reply"; fi
if wait_icons -gt; then ok "its icon docks in the tray host"; else fail "no icon docked (${before:-0} before, ${icons:-0} now)"; fi
request 170 >/dev/null
wait_gone "$program" 60
if [ "$status" = 0 ]; then ok "the tray program ends on 170 with status 0"; else fail "the tray program ended with $status"; fi
if wait_icons -le; then ok "its icon leaves the tray"; else fail "the icon stayed in the tray"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
