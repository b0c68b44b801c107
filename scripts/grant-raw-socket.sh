#!/usr/bin/env bash
# Gives PROGRAM, the probe program quillet-probe, the capability to open raw ICMP and packet
# sockets (cap_net_raw+ep), as the package's installation does, for a user who is not root. A
# stock Debian closes ping sockets to every group (net.ipv4.ping_group_range "1 0"), so an
# ordinary user sweeps through the probe's raw socket. Never give it to the window, which
# loads plugins that any user can choose. Says in one line what it did; when it cannot, the
# program still runs and a sweep says in its log why it cannot send.
#
#   scripts/grant-raw-socket.sh PROGRAM
set -uo pipefail
program="$1"

[ "$(id -u)" -eq 0 ] && exit 0 # root opens raw sockets anyway
PATH="$PATH:/usr/sbin:/sbin"
getcap "$program" 2>/dev/null | grep -q cap_net_raw && exit 0

if command -v sudo >/dev/null 2>&1 && sudo setcap cap_net_raw+ep "$program"; then
    echo "quillet: gave $program the capability cap_net_raw+ep (sudo setcap), so that it can send echoes as $(id -un)."
else
    echo "quillet: could not give $program the capability cap_net_raw+ep: sweeps work only where net.ipv4.ping_group_range allows ping sockets."
fi
exit 0
