#!/bin/sh
# Runs a test as the user nobody, without any capability, in a network namespace of its
# own where ping sockets are closed to every group: no ICMP socket of either kind opens.
# Exit code 77 (skipped) where that cannot be set up.
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    echo "without_icmp: skipped: needs root and setpriv"
    exit 77
fi
exec unshare --net sh -c '
    sysctl -qw net.ipv4.ping_group_range="1 0" || exit 77
    ip link set lo up 2>/dev/null
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
        env HOME=/tmp XDG_RUNTIME_DIR= QUILLET_WITHOUT_ICMP=1 "$@"' sh "$@"
