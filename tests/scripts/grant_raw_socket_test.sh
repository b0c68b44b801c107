#!/usr/bin/env bash
# The run command's capability step as an ordinary user meets it: `id` and `sudo` are
# stand-ins on PATH, setcap and getcap are the real ones on a copy of /bin/true.
#   grant_raw_socket_test.sh SCRIPT WORK_FOLDER
# Exit 77 (skipped) without root, which setting a capability needs.
set -u
script="$1"
work="$(mktemp -d "$2/grant.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: setting a capability needs root"
    exit 77
fi
export PATH="$PATH:/usr/sbin:/sbin"
failures=0

# A stand-in for a command: NAME BODY.
stand_in() {
    mkdir -p "$work/bin-$case"
    printf '#!/bin/sh\n%s\n' "$2" >"$work/bin-$case/$1"
    chmod +x "$work/bin-$case/$1"
}
as_alice() {
    stand_in id 'case "$1" in -u) echo 1000 ;; -un) echo alice ;; *) exec /usr/bin/id "$@" ;; esac'
}
run() {
    PATH="$work/bin-$case:$PATH" "$script" "$program"
}
expect() { # WHAT ACTUAL EXPECTED
    if [ "$2" != "$3" ]; then
        echo "FAIL $case: $1: got \"$2\", expected \"$3\""
        failures=$((failures + 1))
    fi
}
has_capability() {
    getcap "$program" | grep -q cap_net_raw && echo yes || echo no
}
fresh_program() {
    program="$work/quillet-$case"
    cp /bin/true "$program"
}

case=sudo-works
fresh_program
as_alice
stand_in sudo 'exec "$@"'
expect "first run says so" "$(run)" \
    "quillet: gave $program the capability cap_net_raw+ep (sudo setcap), so that it can send echoes as alice."
expect "capability" "$(has_capability)" yes
expect "second run says nothing" "$(run)" ""

case=sudo-refuses
fresh_program
as_alice
stand_in sudo 'exit 1'
expect "the one line" "$(run)" \
    "quillet: could not give $program the capability cap_net_raw+ep: sweeps work only where net.ipv4.ping_group_range allows ping sockets."
run >/dev/null
expect "the program still starts" "$?" 0
expect "capability" "$(has_capability)" no

case=root
fresh_program
mkdir -p "$work/bin-$case"
expect "root is told nothing" "$(run)" ""
expect "capability" "$(has_capability)" no

[ "$failures" -eq 0 ] && echo "3 cases passed, 0 failed" && exit 0
exit 1
