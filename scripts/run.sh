#!/usr/bin/env bash
# Installs what is missing, builds Quillet and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh cmake g++ make qt6-base-dev qt6-svg-dev libgl-dev qt6-qpa-plugins libcap2-bin
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQUILLET_BENCH=OFF >/dev/null
cmake --build build-run --target quillet -j"$(nproc)"
program=build-run/quillet

# A stock Debian closes ping sockets to every group (net.ipv4.ping_group_range "1 0"), so an
# ordinary user sweeps through a raw socket: the program gets the capability for it, as the
# package's installation gives it. Without it the program still starts, and a sweep says in
# its log why it cannot send.
if [ "$(id -u)" -ne 0 ] && ! /usr/sbin/getcap "$program" 2>/dev/null | grep -q cap_net_raw; then
    if command -v sudo >/dev/null 2>&1 && sudo setcap cap_net_raw+ep "$program"; then
        echo "quillet: gave $program the capability cap_net_raw+ep (sudo setcap), so that it can send echoes as $(id -un)."
    else
        echo "quillet: could not give $program the capability cap_net_raw+ep: sweeps work only where net.ipv4.ping_group_range allows ping sockets."
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "quillet: no display (DISPLAY and WAYLAND_DISPLAY are unset): start it from a desktop session."
    exit 1
fi
exec "$program"
