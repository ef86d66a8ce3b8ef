#!/usr/bin/env bash
# Installs what is missing, builds the service and its command-line client
# (zelctl) and starts the service: in the tray
# when a desktop is there (DISPLAY or WAYLAND_DISPLAY set), headless
# otherwise. Runs in the foreground; Ctrl+C (or the command 170) ends it.
#   ZEL_BUILD_DIR  build directory (default: build-release in the source tree)
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/packages.sh
. "$source_dir/tools/packages.sh"

build_dir="${ZEL_BUILD_DIR:-$source_dir/build-release}"

# shellcheck disable=SC2086
zel_install_missing $ZEL_BUILD_PACKAGES

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BUILD_TESTS=OFF
cmake --build "$build_dir" --target zelaccelerator zelctl -j "$(zel_jobs)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting $build_dir/zelaccelerator in the system tray"
    exec "$build_dir/zelaccelerator"
fi
echo "Starting $build_dir/zelaccelerator --headless on 127.0.0.1:1984"
exec "$build_dir/zelaccelerator" --headless
