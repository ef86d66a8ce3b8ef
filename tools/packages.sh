# Shared by the set-up scripts: the Debian 12 packages the project needs, and
# a function that installs whichever of them are missing. Sourced, not run.

# Building and running the service.
ZEL_BUILD_PACKAGES="cmake ninja-build g++ qtbase5-dev qtbase5-dev-tools libdb-dev"
# Running every test: the X server, tray host and X tools of the desktop
# tests, Xlib for the test helpers, iproute2 and util-linux (unshare) for the
# private loopback the tests run in, the clang tool chain with libFuzzer, and
# the desktop-entry validator of the install test.
ZEL_TEST_PACKAGES="iproute2 util-linux libx11-dev xvfb trayer xdotool x11-utils clang-14 libfuzzer-14-dev libclang-rt-14-dev desktop-file-utils"
# The Windows build and its tests: the MinGW-w64 tool chain and zlib for it,
# what building Debian's qtbase and db5.3 source packages takes (apt-get
# source, make, perl, xz), Wine to run the tests and NSIS for the installer.
ZEL_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev dpkg-dev make perl xz-utils wine64 nsis"

# zel_install_missing PACKAGE...: installs the packages that are not yet
# installed; does nothing (and needs no network) when all are there.
zel_install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# zel_jobs: parallel build jobs (the number of cores).
zel_jobs() {
    nproc 2>/dev/null || echo 2
}
