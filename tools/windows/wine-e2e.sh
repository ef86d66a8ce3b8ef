#!/usr/bin/env bash
# End to end under Wine: the headless Windows program answers "110" and
# "180", validates the example ledger of every book (as CRLF files under a
# Windows temporary directory whose name has accents and a space), and its
# result reports equal those of the Linux engine for the same ledgers, with
# the paths normalised; the summary files of the registers hold the same
# text in the platform's line ends and code page. Then it ends with status 0
# on "170", on Ctrl+C and on Ctrl+Break.
# Binds 127.0.0.1:1984: run it in a private network namespace.
#   wine-e2e.sh WINDOWS_BUILD_DIR LINUX_ZELCTL DEPS_PREFIX
set -uo pipefail
win_build="$1"
linux_zelctl="$2"
export ZEL_WINDOWS_DEPS="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
# shellcheck source=tools/windows/wine-env.sh
. "$here/wine-env.sh"

ruc=20100066603
passed=0
failed=0
ok() { passed=$((passed + 1)); echo "PASS: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }

# The Windows user's temporary directory (wine-prefix.sh) and a case
# directory in it, as Linux and as Windows path.
win_temp_unix="$WINEPREFIX/drive_c/users/Public/Temp/Año contable ñandú"
case_unix="$win_temp_unix/e2e-$$"
windows_path() {
    local rel="${1#"$WINEPREFIX/drive_c/"}"
    printf 'C:\\%s' "${rel//\//\\}"
}
case_win="$(windows_path "$case_unix")"
linux_root="$(mktemp -d)/Año contable ñandú"
mkdir -p "$case_unix" "$linux_root"
service_log="$(dirname "$linux_root")/service.log"
cleanup() {
    [ -n "${service_pid:-}" ] && kill -KILL "$service_pid" 2>/dev/null
    rm -rf "$case_unix" "$(dirname "$linux_root")"
}
trap cleanup EXIT

win() { "$ZEL_WINE" "$@"; }

# request TEXT: sends one request to 127.0.0.1:1984 and prints the reply.
request() {
    timeout 60 bash -c 'exec 3<>/dev/tcp/127.0.0.1/1984 && printf "%s|#CQ#" "$1" >&3 && cat <&3' request "$1" 2>/dev/null
}

start_service() {
    # Started directly, so that $! is the program itself (Wine runs it in
    # the process it starts as).
    "$ZEL_WINE" "$win_build/zelaccelerator.exe" --headless 2>>"$service_log" &
    service_pid=$!
    for _ in $(seq 1 240); do
        if request 110 | grep -q '^00|110|'; then
            return 0
        fi
        kill -0 "$service_pid" 2>/dev/null || break
        sleep 0.25
    done
    return 1
}

# wait_service SECONDS: waits for the service to end; prints its status.
wait_service() {
    for _ in $(seq 1 $(($1 * 4))); do
        if ! kill -0 "$service_pid" 2>/dev/null; then
            wait "$service_pid"
            echo $?
            service_pid=
            return 0
        fi
        sleep 0.25
    done
    echo timeout
}

if ! start_service; then
    fail "the headless program does not answer on 127.0.0.1:1984"
    cat "$service_log" 2>/dev/null | tail -20
    echo "$passed passed, $((failed)) failed"
    exit 1
fi

# "110": the identity report of the Windows program.
reply="$(request 110)"
if [[ "$reply" == "00|110|{"* ]] && grep -q '"version": "Win-4.0.0"' <<<"$reply" && grep -q '"macAddress"' <<<"$reply"; then
    ok "110 answers with the identity report"
else
    fail "110 answered: $reply"
fi

# "180": the digest of a file whose path has accents and spaces, raw and
# through zelctl.exe; a directory and a device give no digest.
digest_unix="$case_unix/Diario enero ñ.txt"
sed 's/$/\r/' "$source_dir/examples/ledgers/050100-small.txt" >"$digest_unix"
expected="$(sha1sum "$digest_unix" | cut -c1-40)"
reply="$(request "180|$(windows_path "$digest_unix")")"
if [ "$reply" = "00|180|$expected" ]; then ok "180 digests a file with accents in its path"; else fail "180 answered: $reply (expected $expected)"; fi
out="$(win "$win_build/zelctl.exe" digest "$(windows_path "$digest_unix")" 2>&1)"
if [[ "$out" == "$expected"* ]]; then ok "zelctl.exe digest"; else fail "zelctl.exe digest printed: $out"; fi
for target in "$case_win" 'NUL' 'C:\users\Public\Temp\no such file.txt'; do
    reply="$(request "180|$target")"
    if [[ "$reply" == "180"* || "$reply" == "0"[1-9]"|180"* || "$reply" == [1-9]*"|180"* ]] && [[ "$reply" != "00|"* ]]; then
        ok "180 refuses $target ($reply)"
    else
        fail "180 on $target answered: $reply"
    fi
done

# The example job of every book, on the Windows service and on the Linux
# engine (zelctl --local), with the same CRLF ledger bytes.
normalise() { # FILE ROOT...: the report with every root as <ROOT> and "/" separators
    local file="$1"
    shift
    perl -CSD -Mutf8 -e '
        local $/; open my $f, "<:encoding(UTF-8)", shift @ARGV or die; my $t = <$f>;
        for my $root (@ARGV) {
            utf8::decode($root);
            (my $json = $root) =~ s/\\/\\\\/g;
            (my $slashed = $root) =~ s/\\/\//g;
            $t =~ s/\Q$json\E|\Q$slashed\E|\Q$root\E/<ROOT>/g;
        }
        $t =~ s/\\\\/\//g;
        print $t;' "$file" "$@"
}
period_of() {
    case "$1" in
    03*) echo 20231231 ;;
    07* | 100100 | 100300 | 100400) echo 20230000 ;;
    100200) echo 20231200 ;;
    *) echo 20240100 ;;
    esac
}
books=0
while IFS= read -r job; do
    code="$(basename "$job" .json)"
    for variant in small faulty; do
        ledger="$source_dir/examples/ledgers/$code-$variant.txt"
        [ -e "$ledger" ] || continue
        name="$code-$variant.txt"
        mkdir -p "$case_unix/$code" "$linux_root/$code"
        sed 's/$/\r/' "$ledger" >"$case_unix/$code/$name"
        cp "$case_unix/$code/$name" "$linux_root/$code/$name"
        args=(validate --json --book "$code" --period "$(period_of "$code")" --ruc "$ruc")
        case "$code" in 080100 | 140100) args+=(--detail) ;; esac
        win "$win_build/zelctl.exe" "${args[@]}" --out "$case_win\\$code\\salida" "$case_win\\$code\\$name" \
            >"$case_unix/$code/win.json" 2>"$case_unix/$code/win.err"
        win_status=$?
        "$linux_zelctl" "${args[@]}" --local --out "$linux_root/$code/salida" "$linux_root/$code/$name" \
            >"$linux_root/$code/linux.json" 2>"$linux_root/$code/linux.err"
        linux_status=$?
        normalise "$case_unix/$code/win.json" "$case_win" >"$case_unix/$code/win.norm"
        normalise "$linux_root/$code/linux.json" "$linux_root" >"$linux_root/$code/linux.norm"
        if [ "$win_status" = "$linux_status" ] && [ "$win_status" -le 1 ] && [ -s "$linux_root/$code/linux.norm" ] \
            && cmp -s "$case_unix/$code/win.norm" "$linux_root/$code/linux.norm"; then
            books=$((books + 1))
        else
            fail "book $code ($variant): Windows status $win_status, Linux status $linux_status"
            diff "$linux_root/$code/linux.norm" "$case_unix/$code/win.norm" | head -20
            tail -5 "$case_unix/$code/win.err"
        fi
        # The registers' summary and aggregate files: the same text, in
        # CRLF and the Windows code page there.
        for produced in "$linux_root/$code/salida"/*/*.json "$linux_root/$code/salida"/*.json; do
            [ -e "$produced" ] || continue
            rel="${produced#"$linux_root/$code/salida/"}"
            windows_file="$case_unix/$code/salida/$rel"
            if [ ! -e "$windows_file" ]; then
                fail "book $code: no $rel on Windows"
            elif ! grep -q $'\r$' "$windows_file"; then
                fail "book $code: $rel has no CRLF line ends on Windows"
            elif iconv -f CP1252 -t UTF-8 "$windows_file" | tr -d '\r' | cmp -s - "$produced"; then
                ok "book $code: $rel holds the same text"
            else
                fail "book $code: $rel differs"
            fi
        done
    done
done < <(find "$source_dir/examples/jobs" -name '*.json' | LC_ALL=C sort)
if [ "$books" -ge 48 ]; then
    ok "$books example ledgers give the Linux result reports"
else
    fail "only $books example ledgers gave the Linux result reports"
fi

# "170" ends the program with status 0.
reply="$(request 170)"
status="$(wait_service 60)"
if [ "$reply" = "00|170" ] && [ "$status" = 0 ]; then ok "170 ends the program with status 0"; else fail "170: reply $reply, status $status"; fi

# Ctrl+C (Wine turns SIGINT into the console's Ctrl+C event).
if start_service; then
    kill -INT "$service_pid"
    status="$(wait_service 60)"
    if [ "$status" = 0 ]; then ok "Ctrl+C ends the program with status 0"; else fail "Ctrl+C: status $status"; fi
else
    fail "the program did not start again"
fi

# Ctrl+Break, sent to the program's process group on its console by a
# helper that starts it.
status=0
"$ZEL_WINE" "$win_build/tests/zelconsolectl.exe" break "Z:${win_build//\//\\}\\zelaccelerator.exe" --headless \
    2>>"$service_log" || status=$?
if [ "$status" = 0 ]; then ok "Ctrl+Break ends the program with status 0"; else fail "Ctrl+Break: status $status"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
