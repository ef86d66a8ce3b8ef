#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a
# normal build, once in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any sanitizer report fails the run.
# Needs no display: the desktop tests start their own Xvfb and tray host.
#   ZEL_BUILD_DIR           normal build directory (default: build-release)
#   ZEL_SANITIZE_BUILD_DIR  sanitizer build directory (default: build-sanitize)
#   ZEL_SKIP_SANITIZE=1     run the normal pass only
# Then the concurrency tests under ThreadSanitizer, and every fuzz target for
# a bounded time (libFuzzer, clang++-14); a report or finding fails the run.
#   ZEL_TSAN_BUILD_DIR      ThreadSanitizer build directory (default: build-tsan)
#   ZEL_FUZZ_BUILD_DIR      fuzz build directory (default: build-fuzz)
#   ZEL_FUZZ_SECONDS        seconds each fuzz target runs (default: 40)
#   ZEL_SKIP_TSAN=1, ZEL_SKIP_FUZZ=1  leave out those passes
# Last the Windows pass (tools/windows/run-wine-tests.sh): the cross-build,
# its engine and rule tests under Wine, the headless Windows program end to
# end against the Linux build's results, and the installer.
#   ZEL_WINDOWS_BUILD_DIR   Windows build directory (default: build-windows)
#   ZEL_WINDOWS_CACHE       dependency and Wine prefix cache
#                           (default: /var/cache/zelaccelerator-windows)
#   ZEL_SKIP_WINDOWS=1      leave out the Windows pass
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/packages.sh
. "$source_dir/tools/packages.sh"

build_dir="${ZEL_BUILD_DIR:-$source_dir/build-release}"
sanitize_dir="${ZEL_SANITIZE_BUILD_DIR:-$source_dir/build-sanitize}"
jobs="$(zel_jobs)"

# shellcheck disable=SC2086
zel_install_missing $ZEL_BUILD_PACKAGES $ZEL_TEST_PACKAGES

# The tests never use the caller's desktop.
unset DISPLAY WAYLAND_DISPLAY

# shellcheck source=tools/isolation.sh
. "$source_dir/tools/isolation.sh"

start=$(date +%s)
echo "== Normal build"
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BUILD_TESTS=ON
cmake --build "$build_dir" -j "$jobs"
echo "== Tests"
run_isolated ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

if [ "${ZEL_SKIP_SANITIZE:-0}" != "1" ]; then
    echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
    cmake -S "$source_dir" -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BUILD_TESTS=ON -DZEL_SANITIZE=ON
    cmake --build "$sanitize_dir" -j "$jobs"
    echo "== Tests under the sanitizers"
    # Every report ends the process with a failure status; the end-to-end
    # tests check the status of the executable they start, so a report there
    # fails them too. The log is searched as well, for reports in any process.
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$source_dir/tools/lsan.supp:print_suppressions=0"
    log="$sanitize_dir/sanitizer-tests.log"
    status=0
    run_isolated ctest --test-dir "$sanitize_dir" --output-on-failure -j "$jobs" -V >"$log" 2>&1 || status=$?
    grep -E '^[0-9]+% tests passed|tests failed|^The following tests|^[[:space:]]+[0-9]+ - ' "$log" || true
    if grep -nE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer)' "$log"; then
        echo "Sanitizer reports found (full log: $log)"
        status=1
    fi
    if [ "$status" -ne 0 ]; then
        echo "== Failing output under the sanitizers"
        grep -E -B2 -A40 'FAIL!|ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" | head -400 || true
        exit "$status"
    fi
fi

if [ "${ZEL_SKIP_TSAN:-0}" != "1" ]; then
    tsan_dir="${ZEL_TSAN_BUILD_DIR:-$source_dir/build-tsan}"
    tsan_tests="tst_jobtable tst_run tst_protocol tst_concurrency tst_pipeline"
    echo "== ThreadSanitizer build (concurrency tests)"
    cmake -S "$source_dir" -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BUILD_TESTS=ON -DZEL_TSAN=ON
    # shellcheck disable=SC2086
    cmake --build "$tsan_dir" -j "$jobs" --target $tsan_tests
    echo "== Concurrency tests under ThreadSanitizer"
    # Qt is not built with the sanitizer: tests/support/tsanqtlocks.cpp shows
    # it Qt's mutexes, ignore_noninstrumented_modules leaves out what the
    # interceptors do on behalf of Qt's own code, tools/tsan.supp says why
    # its one entry is there. Any report ends the test with a failure.
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1 suppressions=$source_dir/tools/tsan.supp" \
        run_isolated ctest --test-dir "$tsan_dir" --output-on-failure -j "$jobs" \
        -R "^($(echo "$tsan_tests" | tr ' ' '|'))\$"
fi

if [ "${ZEL_SKIP_FUZZ:-0}" != "1" ]; then
    fuzz_dir="${ZEL_FUZZ_BUILD_DIR:-$source_dir/build-fuzz}"
    echo "== Fuzz build (libFuzzer, clang++-14)"
    cmake -S "$source_dir" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++-14 -DZEL_FUZZ=ON -DZEL_FUZZ_SECONDS="${ZEL_FUZZ_SECONDS:-40}"
    cmake --build "$fuzz_dir" -j "$jobs" --target zelfuzz
    echo "== Fuzz targets, ${ZEL_FUZZ_SECONDS:-40} s each (seed and regression corpora in tests/fuzz)"
    ctest --test-dir "$fuzz_dir" --output-on-failure -j "$jobs"
fi
if [ "${ZEL_SKIP_WINDOWS:-0}" != "1" ]; then
    bash "$source_dir/tools/windows/run-wine-tests.sh" "$build_dir"
fi
echo "== All tests passed in $(( $(date +%s) - start )) s"
