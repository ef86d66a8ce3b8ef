# Sourced by the test scripts.

# run_isolated COMMAND...: runs the command in a private network namespace
# with only its own loopback when that is possible (root), so that the
# end-to-end tests own port 1984 even while a service runs on this machine.
# Otherwise runs it as it is.
run_isolated() {
    if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null \
        && unshare -n ip link set lo up 2>/dev/null; then
        unshare -n bash -c 'ip link set lo up && exec "$@"' run_isolated "$@"
    else
        "$@"
    fi
}
