#!/usr/bin/env bash
# Builds the Windows dependencies of the cross-build (Qt's qtbase and
# Berkeley DB) from Debian's own source packages with the MinGW-w64 tool
# chain, once, into a cache directory keyed by the source versions, the tool
# chain and the configure options. A later run with the same key reuses it.
# Prints the dependency prefix (the cache entry) as its last line.
#   ZEL_WINDOWS_CACHE   cache root (default: /var/cache/zelaccelerator-windows)
#   ZEL_WINDOWS_JOBS    parallel build jobs (default: the number of cores)
# Everything comes from the archive apt already uses: a deb-src entry for it
# is added when there is none.
set -euo pipefail

# The whole script is one function, read before it runs: editing the file
# while a long build runs cannot change what the running build does.
main() {

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=tools/packages.sh
. "$source_dir/tools/packages.sh"
# shellcheck disable=SC2086
zel_install_missing $ZEL_WINDOWS_PACKAGES

cache_root="${ZEL_WINDOWS_CACHE:-/var/cache/zelaccelerator-windows}"
jobs="${ZEL_WINDOWS_JOBS:-$(zel_jobs)}"
triplet=x86_64-w64-mingw32

# Debian's source packages and the options they are built with. The options
# are part of the cache key: changing one builds anew.
qt_source=qtbase-opensource-src
db_source=db5.3
qt_options="-xplatform win32-g++ -device-option CROSS_COMPILE=$triplet- -release -opensource
 -confirm-license -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -qt-pcre -qt-libpng
 -no-libjpeg -qt-freetype -no-harfbuzz -no-feature-sql -system-zlib -no-feature-tabletevent"
db_options="--host=$triplet --enable-mingw --disable-shared --enable-static"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# A deb-src entry for every deb entry of Debian's archive, so that
# apt-get source finds the sources of the packages apt installs.
ensure_deb_src() {
    if apt-get source --print-uris "$db_source" >/dev/null 2>&1; then
        return 0
    fi
    local list=/etc/apt/sources.list.d/zelaccelerator-deb-src.sources
    echo "Adding deb-src entries ($list)"
    local tmp
    tmp="$(mktemp)"
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        # deb822: each stanza of Types: deb, as deb-src.
        awk 'BEGIN { RS=""; ORS="\n\n" }
             /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ && /(^|\n)URIs:[^\n]*debian/ {
                 sub(/(^|\n)Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] || continue
        # One-line form, written as deb822 too.
        awk '$1 == "deb" && $0 ~ /debian/ {
                 i = 2; opts = ""
                 if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                 uri = $i; suite = $(i+1); comps = ""
                 for (j = i + 2; j <= NF; j++) comps = comps " " $j
                 printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n\n", uri, suite, comps
             }' "$f" >>"$tmp"
    done
    if [ ! -s "$tmp" ]; then
        rm -f "$tmp"
        echo "No Debian archive found in apt's sources" >&2
        return 1
    fi
    $sudo install -m 0644 "$tmp" "$list"
    rm -f "$tmp"
    $sudo apt-get update
}

# source_version PACKAGE: the version apt-get source would fetch.
source_version() {
    apt-get source --print-uris "$1" 2>/dev/null \
        | sed -n "s/^'[^']*' \([^ _]*\)_\([^ ]*\)\.dsc .*/\2/p" | head -n 1
}

ensure_deb_src
qt_version="$(source_version "$qt_source")"
db_version="$(source_version "$db_source")"
if [ -z "$qt_version" ] || [ -z "$db_version" ]; then
    echo "Cannot find the source packages $qt_source and $db_source" >&2
    exit 1
fi
gcc_version="$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
zlib_version="$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
options_hash="$(printf '%s\n%s\n' "$qt_options" "$db_options" | sha256sum | cut -c1-12)"
key="qt-$qt_version-db-$db_version-gcc-$gcc_version-zlib-$zlib_version-$options_hash"
key="$(printf '%s' "$key" | tr -c 'A-Za-z0-9.+_-' '_')"
prefix="$cache_root/$key"

$sudo mkdir -p "$cache_root"
# One build at a time per cache root; a second caller waits and reuses it.
exec 9>"$cache_root/.lock"
flock 9

if [ -e "$prefix/.complete" ]; then
    echo "Windows dependencies cached: $prefix"
    echo "$prefix"
    exit 0
fi

start=$(date +%s)
work="$cache_root/$key.work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"

echo "== Sources: $qt_source $qt_version, $db_source $db_version"
apt-get source --download-only "$qt_source" "$db_source" >/dev/null
dpkg-source --no-check -x "$(ls "${qt_source}"_*.dsc)" qtbase >/dev/null
dpkg-source --no-check -x "$(ls "${db_source}"_*.dsc)" db >/dev/null

echo "== Berkeley DB ($db_options)"
# The headers name <WinIoCtl.h>; MinGW-w64 spells it winioctl.h.
mkdir -p "$work/shim"
echo '#include <winioctl.h>' >"$work/shim/WinIoCtl.h"
mkdir -p db/build-mingw
(
    cd db/build-mingw
    # shellcheck disable=SC2086
    CPPFLAGS="-I$work/shim" ../dist/configure $db_options --prefix="$prefix/db" >configure.log 2>&1 \
        || { tail -40 configure.log; exit 1; }
    make -j "$jobs" library_build >make.log 2>&1 || { tail -60 make.log; exit 1; }
    make install_lib install_include >install.log 2>&1 || { tail -40 install.log; exit 1; }
)
echo "   done after $(( $(date +%s) - start )) s"

echo "== Qt $qt_version (qtbase)"
mkdir -p qtbase-build
(
    cd qtbase-build
    # configure builds qmake first; MAKEFLAGS gives that build the jobs too.
    # shellcheck disable=SC2086
    MAKEFLAGS="-j$jobs" ../qtbase/configure -prefix "$prefix/qt" $qt_options \
        -I /usr/$triplet/include -L /usr/$triplet/lib >configure.log 2>&1 \
        || { tail -60 configure.log; exit 1; }
    make -j "$jobs" >make.log 2>&1 || { grep -n -m 20 -E 'error|Error' make.log; tail -40 make.log; exit 1; }
    make install >install.log 2>&1 || { tail -40 install.log; exit 1; }
)
echo "   done after $(( $(date +%s) - start )) s"

# The run-time DLLs of the tool chain and zlib, beside Qt's.
for dll in /usr/lib/gcc/$triplet/*-posix/libstdc++-6.dll /usr/lib/gcc/$triplet/*-posix/libgcc_s_seh-1.dll \
    /usr/$triplet/lib/libwinpthread-1.dll /usr/$triplet/lib/zlib1.dll; do
    cp "$dll" "$prefix/qt/bin/"
done

printf 'qtbase %s\ndb5.3 %s\ng++-mingw-w64-x86-64-posix %s\nlibz-mingw-w64-dev %s\nqt: %s\ndb: %s\n' \
    "$qt_version" "$db_version" "$gcc_version" "$zlib_version" "$qt_options" "$db_options" \
    >"$prefix/VERSIONS"
touch "$prefix/.complete"
cd /
rm -rf "$work"
echo "== Windows dependencies built in $(( $(date +%s) - start )) s: $prefix"
echo "$prefix"
}

main "$@"
exit
