#!/usr/bin/env bash
# End to end under Wine: the headless Windows program answers "110" and
# "180", validates the example ledger of every book (as CRLF files under a
# Windows temporary directory whose name has accents and a space), and its
# result reports equal those of the Linux engine for the same ledgers, with
# the paths normalised; the summary files of the registers hold the same
# text in the platform's line ends and code page. Then it ends with status 0
# on "170" and on Ctrl+C. (Ctrl+Break and the console's closing cannot be
# made here: Wine 8 refuses GenerateConsoleCtrlEvent, with or without a
# terminal, and gives a program started from a script no console window.)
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

# wait_service SECONDS: waits for the service to end; sets $status to its
# exit status, or to "timeout".
wait_service() {
    status=timeout
    for _ in $(seq 1 $(($1 * 4))); do
        if ! kill -0 "$service_pid" 2>/dev/null; then
            wait "$service_pid"
            status=$?
            service_pid=
            return 0
        fi
        sleep 0.25
    done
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
out="$(win "$win_build/tools/zelctl/zelctl.exe" digest "$(windows_path "$digest_unix")" 2>&1)"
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
# normalise FILE ROOT...: the report with every root as <ROOT>, "/" as the
# separator, and "\n" line ends (zelctl.exe prints in text mode).
normalise() {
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
        $t =~ s/\r\n/\n/g;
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
outputs=0
while IFS= read -r job; do
    code="$(basename "$job" .json)"
    for variant in small faulty; do
        ledger="$source_dir/examples/ledgers/$code-$variant.txt"
        [ -e "$ledger" ] || continue
        name="$code-$variant.txt"
        case "$code-$variant" in
        # The registers under their filing name, so that their output files
        # (detail, summary, aggregate) are written.
        080100-small | 140100-small) name="LE${ruc}$(period_of "$code")${code}001111.txt" ;;
        esac
        job_dir="$code-$variant"
        mkdir -p "$case_unix/$job_dir/salida" "$linux_root/$job_dir/salida"
        sed 's/$/\r/' "$ledger" >"$case_unix/$job_dir/$name"
        cp "$case_unix/$job_dir/$name" "$linux_root/$job_dir/$name"
        args=(validate --json --book "$code" --period "$(period_of "$code")" --ruc "$ruc")
        case "$code" in 080100 | 140100) args+=(--detail) ;; esac
        win "$win_build/tools/zelctl/zelctl.exe" "${args[@]}" --out "$case_win\\$job_dir\\salida" "$case_win\\$job_dir\\$name" \
            >"$case_unix/$job_dir/win.json" 2>"$case_unix/$job_dir/win.err"
        win_status=$?
        "$linux_zelctl" "${args[@]}" --local --out "$linux_root/$job_dir/salida" "$linux_root/$job_dir/$name" \
            >"$linux_root/$job_dir/linux.json" 2>"$linux_root/$job_dir/linux.err"
        linux_status=$?
        normalise "$case_unix/$job_dir/win.json" "$case_win" >"$case_unix/$job_dir/win.norm"
        normalise "$linux_root/$job_dir/linux.json" "$linux_root" >"$linux_root/$job_dir/linux.norm"
        if [ "$win_status" = "$linux_status" ] && [ "$win_status" -le 1 ] && [ -s "$linux_root/$job_dir/linux.norm" ] \
            && cmp -s "$case_unix/$job_dir/win.norm" "$linux_root/$job_dir/linux.norm"; then
            books=$((books + 1))
        else
            fail "book $code ($variant): Windows status $win_status, Linux status $linux_status"
            diff "$linux_root/$job_dir/linux.norm" "$case_unix/$job_dir/win.norm" | head -20
            tail -5 "$case_unix/$job_dir/win.err"
        fi
        # The output files: the same text, in CRLF and the Windows code page
        # there (the detail file is empty).
        while IFS= read -r produced; do
            rel="${produced#"$linux_root/$job_dir/salida/"}"
            windows_file="$case_unix/$job_dir/salida/$rel"
            if [ ! -e "$windows_file" ]; then
                fail "book $code: no $rel on Windows"
            elif [ -s "$produced" ] && ! grep -q $'\r$' "$windows_file"; then
                fail "book $code: $rel has no CRLF line ends on Windows"
            elif iconv -f CP1252 -t UTF-8 "$windows_file" | tr -d '\r' | cmp -s - "$produced"; then
                outputs=$((outputs + 1))
            else
                fail "book $code: $rel differs"
            fi
        done < <(find "$linux_root/$job_dir/salida" -type f)
    done
done < <(find "$source_dir/examples/jobs" -name '*.json' | LC_ALL=C sort)
if [ "$books" -ge 48 ]; then
    ok "$books example ledgers give the Linux result reports"
else
    fail "only $books example ledgers gave the Linux result reports"
fi
# Detail, summary and aggregate of the two clean registers; the detail file
# alone of the two faulty ones.
if [ "$outputs" -eq 8 ]; then
    ok "the registers' $outputs output files hold the Linux text"
else
    fail "$outputs output files of the registers compared, 8 expected"
fi

# "170" ends the program with status 0.
reply="$(request 170)"
wait_service 60
if [ "$reply" = "00|170" ] && [ "$status" = 0 ]; then ok "170 ends the program with status 0"; else fail "170: reply $reply, status $status"; fi

# Ctrl+C (Wine turns SIGINT into the console's Ctrl+C event).
if start_service; then
    kill -INT "$service_pid"
    wait_service 60
    if [ "$status" = 0 ]; then ok "Ctrl+C ends the program with status 0"; else fail "Ctrl+C: status $status"; fi
else
    fail "the program did not start again"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
