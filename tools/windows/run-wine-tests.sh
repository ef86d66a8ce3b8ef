#!/usr/bin/env bash
# The Windows pass of the test command (tools/run-tests.sh runs it last):
# 1. the dependencies (cached), the cross-build with its tests, and the
#    installer (build-installer.sh);
# 2. the engine and rule tests, cross-built, under Wine (ctest; the list is
#    in tests/CMakeLists.txt);
# 3. the headless Windows program end to end against the Linux build's
#    results (wine-e2e.sh), in a private network namespace;
# 4. the tray program on Xvfb with a tray host (wine-tray-test.sh), and the
#    installer's silent install and uninstall (wine-installer-test.sh),
#    there too.
#   run-wine-tests.sh [LINUX_BUILD_DIR]   (default: build-release; its zelctl
#                                          gives the Linux results)
#   ZEL_WINDOWS_BUILD_DIR, ZEL_WINDOWS_CACHE as for build-installer.sh
# Wine is not Windows: what passes here passed under Wine 8.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
linux_build="${1:-$source_dir/build-release}"
build_dir="${ZEL_WINDOWS_BUILD_DIR:-$source_dir/build-windows}"
export ZEL_WINDOWS_BUILD_DIR="$build_dir"
# shellcheck source=tools/packages.sh
. "$source_dir/tools/packages.sh"
# shellcheck source=tools/isolation.sh
. "$source_dir/tools/isolation.sh"
jobs="$(zel_jobs)"

start=$(date +%s)
echo "== Windows build (dependencies, programs, tests, installer)"
ZEL_WINDOWS_BUILD_TESTS=ON bash "$source_dir/tools/windows/build-installer.sh"
deps="$(sed -n 's/^ZEL_WINDOWS_DEPS:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
installer="$build_dir/zelaccelerator-$version-setup.exe"
export ZEL_WINDOWS_DEPS="$deps"
echo "   built after $(( $(date +%s) - start )) s: $installer"

bash "$source_dir/tools/windows/wine-prefix.sh" >/dev/null
prefix="$(. "$source_dir/tools/windows/wine-env.sh" && echo "$WINEPREFIX")"
status=0

echo "== Engine and rule tests under Wine"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" || status=1

if [ ! -x "$linux_build/tools/zelctl/zelctl" ]; then
    cmake --build "$linux_build" -j "$jobs" --target zelctl
fi
echo "== The headless Windows program under Wine, end to end"
run_isolated bash "$source_dir/tools/windows/wine-e2e.sh" "$build_dir" "$linux_build/tools/zelctl/zelctl" "$deps" \
    || status=1

echo "== The tray program under Wine (Xvfb and a tray host)"
run_isolated bash "$source_dir/tools/windows/wine-tray-test.sh" "$build_dir" "$deps" || status=1

echo "== The installer under Wine"
if ! run_isolated bash "$source_dir/tools/windows/wine-installer-test.sh" "$installer"; then
    status=1
    # What a failed install or uninstall left must not reach the next run.
    rm -f "$prefix/.zel-complete"
fi
echo "== Windows pass done in $(( $(date +%s) - start )) s"
exit "$status"
