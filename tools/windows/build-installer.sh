#!/usr/bin/env bash
# Builds the Windows installer: the dependencies (once, cached: see
# build-deps.sh), the cross-build of zelaccelerator.exe and zelctl.exe, the
# install tree, and the NSIS installer made from it.
#   ZEL_WINDOWS_BUILD_DIR    build directory (default: build-windows)
#   ZEL_WINDOWS_BUILD_TESTS  ON to build the tests too (run-wine-tests.sh)
#   ZEL_WINDOWS_CACHE        dependency cache (see build-deps.sh)
# Leaves build-windows/zelaccelerator-<version>-setup.exe and the install
# tree it packs in build-windows/stage/; prints the installer's path last.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=tools/packages.sh
. "$source_dir/tools/packages.sh"
# shellcheck disable=SC2086
zel_install_missing $ZEL_BUILD_PACKAGES $ZEL_WINDOWS_PACKAGES

build_dir="${ZEL_WINDOWS_BUILD_DIR:-$source_dir/build-windows}"
jobs="$(zel_jobs)"

deps="$(bash "$source_dir/tools/windows/build-deps.sh" | tail -n 1)"

echo "== Windows build ($build_dir)"
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-mingw64.cmake" \
    -DZEL_WINDOWS_DEPS="$deps" -DZEL_BUILD_TESTS="${ZEL_WINDOWS_BUILD_TESTS:-OFF}" >/dev/null
cmake --build "$build_dir" -j "$jobs"

echo "== Install tree"
stage="$build_dir/stage"
rm -rf "$stage"
cmake --install "$build_dir" --prefix "$stage" --strip >/dev/null

# The File commands, directory by directory, and the matching Delete and
# RMDir commands (deepest directory first) for the uninstaller.
files_nsh="$build_dir/installer-files.nsh"
remove_nsh="$build_dir/installer-remove.nsh"
: >"$files_nsh"
: >"$remove_nsh"
while IFS= read -r dir; do
    rel="${dir#"$stage"}"
    rel="${rel#/}"
    win_rel="${rel//\//\\}"
    echo "SetOutPath \"\$INSTDIR${win_rel:+\\$win_rel}\"" >>"$files_nsh"
    while IFS= read -r file; do
        echo "File \"$file\"" >>"$files_nsh"
        echo "Delete \"\$INSTDIR${win_rel:+\\$win_rel}\\$(basename "$file")\"" >>"$remove_nsh"
    done < <(find "$dir" -maxdepth 1 -type f | LC_ALL=C sort)
done < <(find "$stage" -type d | LC_ALL=C sort)
while IFS= read -r dir; do
    rel="${dir#"$stage"/}"
    echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$remove_nsh"
done < <(find "$stage" -mindepth 1 -type d | LC_ALL=C sort -r)

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
installer="$build_dir/zelaccelerator-$version-setup.exe"
echo "== Installer"
makensis -V2 -DZEL_VERSION="$version" -DZEL_STAGE="$stage" -DZEL_FILES="$files_nsh" \
    -DZEL_REMOVE="$remove_nsh" -DZEL_OUTFILE="$installer" "$source_dir/tools/windows/installer.nsi"
echo "$installer"
