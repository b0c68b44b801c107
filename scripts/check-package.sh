#!/usr/bin/env bash
# Builds the Debian package in a configured build folder and checks it the way Debian
# checks its packages: the desktop file and the AppStream metadata validate, lintian finds
# nothing, and the package installs, works and removes cleanly in a throwaway root.
#   scripts/check-package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

cmake --build "$build" --target quillet_window_driver
(cd "$build" && cpack -G DEB >/dev/null)
deb="$build/quillet_2.0.0_amd64.deb"
id=$(sed -n 's/^Icon=//p' "$build"/packaging/*.desktop)

echo "-- desktop-file-validate"
# It reports problems on its output and exits 0 for warnings alone: any output fails.
report=$(desktop-file-validate "$build/packaging/$id.desktop" 2>&1) || true
[ -z "$report" ] || { echo "$report"; exit 1; }
echo "-- appstreamcli validate --no-net"
appstreamcli validate --no-net --pedantic "$build/packaging/$id.metainfo.xml"
echo "-- lintian"
lintian --fail-on error,warning --display-level '>=warning' "$deb"

if [ "$(id -u)" -ne 0 ]; then
    echo "-- install check: skipped: needs root"
    exit 0
fi
echo "-- install check in a throwaway root"
scratch=$(mktemp -d)
trap 'rmdir "$scratch"' EXIT
unshare --mount --propagation private tests/package/throwaway_install.sh "$deb" \
    "$build/tests/package/libquillet_window_driver.so" "$scratch"
