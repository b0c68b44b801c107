#!/usr/bin/env bash
# Installs, runs and removes the Debian package in a throwaway root: run it inside a mount
# namespace of its own (unshare --mount). Overlays on tmpfs cover /usr, /etc and /var, so
# dpkg sees the real system and its database but everything it writes is gone at the end.
#   throwaway_install.sh DEB DRIVER_PLUGIN SCRATCH_DIR
set -euo pipefail
deb=$1 driver=$2 scratch=$3
message='Cannot open an ICMP socket: Operation not permitted (allow ICMP with sysctl net.ipv4.ping_group_range or setcap cap_net_raw+ep on quillet-probe)'
probe=/usr/libexec/quillet/quillet-probe
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

if [ "$(readlink /proc/self/ns/mnt)" = "$(readlink /proc/1/ns/mnt)" ]; then
    echo "throwaway_install: refusing to run outside a mount namespace of its own" >&2
    exit 1
fi
mount -t tmpfs -o mode=755 tmpfs "$scratch"
for dir in usr etc var; do
    mkdir -p "$scratch/$dir/upper" "$scratch/$dir/work"
    mount -t overlay overlay \
        -o "lowerdir=/$dir,upperdir=$scratch/$dir/upper,workdir=$scratch/$dir/work" "/$dir"
    if [ "$(findmnt -n -o FSTYPE --mountpoint "/$dir")" != overlay ]; then
        echo "throwaway_install: /$dir is not covered" >&2
        exit 1
    fi
done
# Reverse lookups stay on loopback, whatever the machine's resolver is.
printf 'nameserver 127.0.0.1\n' >/etc/resolv.conf

# The driver plugin and a runtime folder where the unprivileged user can reach them.
mkdir -p "$scratch/plugins/generic" "$scratch/runtime"
cp "$driver" "$scratch/plugins/generic/"
chown nobody:nogroup "$scratch/runtime"
chmod 700 "$scratch/runtime"

# Runs the installed program as nobody in a network namespace of its own where ping
# sockets are closed to every group, driven by the plugin; prints what the window shows.
drive() {
    unshare --net bash -c '
        ip link set lo up
        sysctl -qw net.ipv4.ping_group_range="1 0"
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env HOME=/nonexistent XDG_RUNTIME_DIR="$1/runtime" QT_PLUGIN_PATH="$1/plugins" \
            QT_QPA_PLATFORM=offscreen /usr/bin/quillet -plugin "quilletdriver:$2" 2>/dev/null
    ' drive "$scratch" "$1"
}

export DEBIAN_FRONTEND=noninteractive
# Every path the package holds, directories included.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$scratch/files"
grep -qx /usr/bin/quillet "$scratch/files" || { echo "no /usr/bin/quillet in $deb" >&2; exit 1; }
existing_dirs=$(while read -r path; do if [ -d "$path" ]; then echo "$path"; fi; done <"$scratch/files")

echo "dpkg -i"
dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
[ "$(dpkg-query -W -f='${Status}' quillet)" = "install ok installed" ] || fail "not installed"
while read -r path; do
    [ -e "$path" ] || fail "missing after install: $path"
done <"$scratch/files"
# Only the probe program holds the capability; the window, which loads plugins, holds none.
getcap "$probe" | grep -q 'cap_net_raw=ep' || fail "no cap_net_raw on $probe"
[ -z "$(getcap /usr/bin/quillet)" ] || fail "a capability on /usr/bin/quillet: $(getcap /usr/bin/quillet)"
for program in /usr/bin/quillet "$probe"; do
    [ "$(stat -c %a "$program")" = 755 ] || fail "mode of $program: $(stat -c %a "$program")"
done

echo "sweep of 127.0.0.1 to 127.0.0.3 as nobody, through the probe program"
out=$(drive "sweep 127.0.0.1 127.0.0.3") || fail "the sweep did not end (exit $?)"
echo "$out" | sed 's/^/    /'
id=$(echo "$out" | sed -n 's/^app-id: //p')
[ -f "/usr/share/applications/$id.desktop" ] || fail "no installed desktop file named after the app id '$id'"
[ -f "/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no installed icon named after the app id '$id'"
echo "$out" | grep -qx 'window-icon: yes' || fail "the window has no icon"
rows=$(echo "$out" | sed -n 's/^row: \([^|]*\)|.*/\1/p' | paste -sd' ')
[ "$rows" = "127.0.0.1 127.0.0.2 127.0.0.3" ] || fail "rows: '$rows'"
echo "$out" | grep -q '^log: .*Error' && fail "errors in the log"
# A plugin in the window gets no capability and no raw or packet socket.
echo "$out" | grep -qx 'caps: 0000000000000000 0000000000000000' || fail "the window holds a capability"
echo "$out" | grep -qx 'raw-socket: Operation not permitted' || fail "a plugin opened a raw socket"
echo "$out" | grep -qx 'packet-socket: Operation not permitted' || fail "a plugin opened a packet socket"

out=$(drive "pinghost 127.0.0.1") || fail "Ping Host did not end (exit $?)"
echo "$out" | grep -qx 'row: 127.0.0.1|Unknown|localhost' || fail "Ping Host through the probe found no row"
echo "$out" | grep -q '^box: ' && fail "Ping Host through the probe showed a box"

echo "the same without the capability"
setcap -r "$probe"
out=$(drive "sweep 127.0.0.1 127.0.0.1") || fail "the sweep did not end (exit $?)"
echo "$out" | sed 's/^/    /'
log=$(echo "$out" | grep -E '^(log|row): ' || true)
expected=$(printf 'log: ICMP: Sending:56 bytes to (127.0.0.1)\nlog: ICMP: Error: %s' "$message")
[ "$log" = "$expected" ] || fail "the sweep did not log exactly its sending line and the one error line"
out=$(drive "pinghost 127.0.0.1") || fail "Ping Host did not end (exit $?)"
echo "$out" | sed 's/^/    /'
echo "$out" | grep -qxF "box: $message" || fail "Ping Host showed no box with the error"

echo "dpkg -i where setcap is missing"
mv /usr/sbin/setcap "$scratch/setcap"
dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "the install failed without setcap"; }
mv "$scratch/setcap" /usr/sbin/setcap
[ -z "$(getcap "$probe")" ] || fail "a capability without setcap?"
[ "$(stat -c %a "$probe")" = 755 ] || fail "mode of $probe: $(stat -c %a "$probe")"

echo "dpkg -r, dpkg -P"
dpkg -r quillet >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
while read -r path; do
    if [ -e "$path" ] && ! grep -qxF "$path" <<<"$existing_dirs"; then
        fail "left behind after dpkg -r: $path"
    fi
done <"$scratch/files"
dpkg -P quillet >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; exit 1; }
[ "$(dpkg-query -W -f='${Status}' quillet 2>/dev/null || true)" != "install ok installed" ] ||
    fail "still installed"
left=$(find "$scratch"/{usr,etc,var}/upper -name '*quillet*')
[ -z "$left" ] || fail "left behind after dpkg -P: $left"

if [ "$failures" -ne 0 ]; then
    echo "install check: $failures failures"
    exit 1
fi
echo "install check: passed"
