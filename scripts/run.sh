#!/usr/bin/env bash
# Installs what is missing, builds Quillet and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh cmake g++ make qt6-base-dev libldns-dev qt6-svg-dev libgl-dev qt6-qpa-plugins libqt6sql6-sqlite libcap2-bin ieee-data
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQUILLET_BENCH=OFF >/dev/null
cmake --build build-run --target quillet quillet-probe -j"$(nproc)"
program=build-run/quillet

# Only the small probe program gets the capability; the window holds none.
scripts/grant-raw-socket.sh build-run/quillet-probe

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "quillet: no display (DISPLAY and WAYLAND_DISPLAY are unset): start it from a desktop session."
    exit 1
fi
exec "$program"
