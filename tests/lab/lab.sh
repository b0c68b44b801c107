#!/usr/bin/env bash
# Network lab: builds throwaway network namespaces joined by veth pairs (with the helpers of
# namespaces.sh), runs one command inside the client namespace, and removes everything
# again, also on failure or Ctrl-C.
#
#   tests/lab/lab.sh COMMAND [ARGS...]
#
# Every address is in 198.18.0.0/15 or loopback, and the client's resolver points at
# loopback, so nothing the tests send can leave the lab. The hosts (see lab_hosts.h):
#   198.18.0.1    the client, where COMMAND runs (interface lab0)
#   198.18.0.2    answers echo, MAC 02:1a:2b:3c:4d:5e, reverse name echo-host.lab.test
#   198.18.0.3    answers ARP but ignores echo, reverse name silent-host.lab.test
#   198.18.0.4    nobody lives there
#   198.18.0.5    answers echo, no reverse name
#   198.18.0.66   claimed by two cards, the silent host's and 02:1a:00:00:00:66, both of which
#                 answer ARP and ignore echo: an address conflict
#   198.18.0.77   answers echo, MAC 02:1a:00:00:00:77, in the namespace that
#                 QUILLET_LAB_MOVER names, so that a test can move it to another address
#   198.18.0.254  router to 198.18.1.0/24
#   198.18.1.2    answers echo, reachable only through the router, far-host.lab.test
#   lab1          a second network card of the client (198.18.3.1/24), a veth whose other
#                 end stays in the client: nobody answers there, tests put entries into
#                 its neighbour table
#   198.18.16.0/20 on-link too, mostly vacant: the client is 198.18.16.1, the nameless host
#                 also 198.18.20.5, the echo host also 198.18.31.200
#   198.18.12.1-250 the echo host too, on a network of its own on the segment (the client
#                 is 198.18.12.254): many live hosts behind one link
#   198.18.5.0/24 the named hosts, on a network of their own on the segment (the client is
#                 198.18.5.254): the program named by QUILLET_LAB_NAME_RESPONDER, if set,
#                 answers the questions for a host's own name (mDNS, NetBIOS, LLMNR) truly or
#                 crafted (see name_hosts.h); their card is 02:1a:00:00:05:01, in the
#                 namespace that QUILLET_LAB_NAMED names
#   198.18.5.122  another card on the segment, 02:1a:00:00:05:7a, in the namespace that
#                 QUILLET_LAB_FORGER names: a test sends frames from it that claim to
#                 come from the named hosts
#   198.18.7.1-14 the hostile host, on a link of its own to the client (198.18.7.254): its
#                 kernel answers no echo; the program named by QUILLET_LAB_RESPONDER, if
#                 set, answers with crafted replies (see hostile_modes.h), and ARP for
#                 198.18.7.101-106 with forged ones (only 198.18.7.106 lives there), and for
#                 198.18.7.107-109, live hosts that only it answers ARP for, oddly but truly
# Exit code 77 (skipped) when namespaces cannot be made here.
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null 2>&1; then
    echo "lab: skipped: network namespaces need root and iproute2"
    exit 77
fi

# shellcheck source=tests/lab/namespaces.sh
. "$(dirname "$0")/namespaces.sh"
ns_failure_exit=77

prefix="ql$$"
client="${prefix}c"
switch="${prefix}w"

# start_responder NS PROGRAM: runs PROGRAM in NS until the lab goes, and waits until it
# listens.
start_responder() {
    local ready
    ready="$(mktemp -u /tmp/quillet-lab-responder.XXXXXX)"
    # From a subshell that ends at once, so that the clean-up ends it without a word.
    (ip netns exec "$1" "$2" "$ready" &)
    for _ in $(seq 1 50); do
        [ -e "$ready" ] && rm -f "$ready" && return 0
        sleep 0.1
    done
    echo "lab: $2 did not start" >&2
    exit 1
}

# The named hosts: one namespace on the segment with every address of name_hosts.h.
add_named_hosts() {
    local ns="${prefix}d"
    add_segment_host "$switch" "$ns" 198.18.5.1/24 02:1a:00:00:05:01
    ip -n "$client" addr add 198.18.5.254/24 dev lab0
    for n in $(seq 2 6) $(seq 20 40) $(seq 60 70) $(seq 80 83) 99 $(seq 100 111) 120 121; do
        echo "addr add 198.18.5.$n/24 dev lab0"
    done | ip -n "$ns" -batch -
    [ -z "${QUILLET_LAB_NAME_RESPONDER:-}" ] || start_responder "$ns" "$QUILLET_LAB_NAME_RESPONDER"
    add_segment_host "$switch" "${prefix}g" 198.18.5.122/24 02:1a:00:00:05:7a
}

# The hostile host hangs off the client on a veth of its own, one address per mode.
add_hostile_host() {
    local ns="${prefix}h"
    add_ns "$ns"
    add_link "$client" hostile0 198.18.7.254/24 "$ns" lab0 198.18.7.1/24
    ip -n "$ns" link set lab0 address 02:1a:00:00:07:01
    for n in $(seq 2 14) 106; do
        ip -n "$ns" addr add "198.18.7.$n/24" dev lab0
    done
    in_ns "$ns" sysctl -qw net.ipv4.icmp_echo_ignore_all=1
    # Live hosts whose ARP only the responder answers: on loopback, which lab0 answers no ARP
    # for, while the responder answers their echoes.
    for n in 107 108 109; do
        ip -n "$ns" addr add "198.18.7.$n/32" dev lo
    done
    in_ns "$ns" sysctl -qw net.ipv4.conf.lab0.arp_ignore=1

    [ -z "${QUILLET_LAB_RESPONDER:-}" ] || start_responder "$ns" "$QUILLET_LAB_RESPONDER"
}

setup() {
    add_switch "$switch"
    add_segment_host "$switch" "$client" 198.18.0.1/24 02:1a:00:00:00:01
    add_segment_host "$switch" "${prefix}e" 198.18.0.2/24 02:1a:2b:3c:4d:5e
    add_segment_host "$switch" "${prefix}s" 198.18.0.3/24 02:1a:00:00:00:03
    add_segment_host "$switch" "${prefix}n" 198.18.0.5/24 02:1a:00:00:00:05
    add_segment_host "$switch" "${prefix}r" 198.18.0.254/24 02:1a:00:00:00:fe
    in_ns "${prefix}s" sysctl -qw net.ipv4.icmp_echo_ignore_all=1
    # An address two cards claim, and a host that a test moves to another address.
    ip -n "${prefix}s" addr add 198.18.0.66/24 dev lab0
    add_segment_host "$switch" "${prefix}k" 198.18.0.66/24 02:1a:00:00:00:66
    in_ns "${prefix}k" sysctl -qw net.ipv4.icmp_echo_ignore_all=1
    add_segment_host "$switch" "${prefix}m" 198.18.0.77/24 02:1a:00:00:00:77
    # A wider on-link network on the same segment, mostly vacant, for sweeps larger than the
    # kernel's neighbour table.
    ip -n "$client" addr add 198.18.16.1/20 dev lab0
    ip -n "${prefix}n" addr add 198.18.20.5/20 dev lab0
    ip -n "${prefix}e" addr add 198.18.31.200/20 dev lab0
    # Many live hosts on one more network of the segment, all of them the echo host.
    ip -n "$client" addr add 198.18.12.254/24 dev lab0
    for n in $(seq 1 250); do
        echo "addr add 198.18.12.$n/24 dev lab0"
    done | ip -n "${prefix}e" -batch -

    # The far segment hangs off the router on a point-to-point veth.
    add_ns "${prefix}f"
    add_link "${prefix}r" far0 198.18.1.254/24 "${prefix}f" lab0 198.18.1.2/24
    ip -n "${prefix}f" route add default via 198.18.1.254
    in_ns "${prefix}r" sysctl -qw net.ipv4.ip_forward=1
    ip -n "$client" route add 198.18.1.0/24 via 198.18.0.254

    # Let unprivileged ping sockets be made in the client, as on a desktop system.
    in_ns "$client" sysctl -qw net.ipv4.ping_group_range="0 2147483647"

    add_hostile_host
    add_named_hosts

    ip -n "$client" link add lab1 type veth peer name lab1-end
    ip -n "$client" addr add 198.18.3.1/24 dev lab1
    ip -n "$client" link set lab1-end up
    ip -n "$client" link set lab1 up

    # "ip netns exec" lays /etc/netns/NAME/* over /etc for the command it runs.
    use_own_names "$client" "127.0.0.1	localhost
198.18.0.1	client.lab.test client
198.18.0.2	echo-host.lab.test echo-host
198.18.0.3	silent-host.lab.test silent-host
198.18.1.2	far-host.lab.test far-host
198.18.5.6	reverse-named.lab.test
"

    # Wait until the bridge forwards (its ports start in the listening state briefly).
    for _ in $(seq 1 50); do
        in_ns "$client" ping -c1 -W1 198.18.0.2 >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "lab: the lab segment did not come up" >&2
    exit 1
}

setup
# Start with a neighbour table that the command fills itself.
ip -n "$client" neigh flush all
in_ns "$client" env QUILLET_LAB=1 QUILLET_LAB_MOVER="${prefix}m" QUILLET_LAB_NAMED="${prefix}d" \
    QUILLET_LAB_FORGER="${prefix}g" "$@"
