# shellcheck shell=bash
# Throwaway network namespaces joined by veth pairs and bridges, removed again when the
# script that sources this file exits, also on failure or Ctrl-C: what runs in them is
# killed, and their /etc/netns files go with them. Sourced by tests/lab/lab.sh and
# bench/peers.sh, which lay out their own hosts with the helpers below. Needs root and
# iproute2.
#
# Set ns_failure_exit before the first add_ns for the exit code when a namespace cannot be
# made (1 unless set).

ns_made=()
ns_failure_exit=1

ns_cleanup() {
    for ns in "${ns_made[@]}"; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null
        ip netns del "$ns" 2>/dev/null
        rm -rf "/etc/netns/$ns"
    done
    ns_made=()
}
trap ns_cleanup EXIT
trap 'exit 130' INT TERM

# add_ns NS: a namespace with its loopback up and no ICMP rate limit, so that long sweeps
# get every reply.
add_ns() {
    ip netns add "$1" || exit "$ns_failure_exit"
    ns_made+=("$1")
    ip -n "$1" link set lo up
    ip netns exec "$1" sysctl -qw net.ipv4.icmp_ratelimit=0
}

# in_ns NS COMMAND [ARGS...]
in_ns() {
    local ns="$1"
    shift
    ip netns exec "$ns" "$@"
}

# add_switch NS: a namespace that holds the bridge br0, the segment's switch.
add_switch() {
    add_ns "$1"
    ip -n "$1" link add br0 type bridge
    ip -n "$1" link set br0 up
}

# add_segment_host SWITCH NS ADDRESS/PREFIX [MAC] [IFNAME]: a new namespace with one network
# card (lab0 unless named) on the switch's bridge.
add_segment_host() {
    local switch="$1" ns="$2" address="$3" mac="${4:-}" ifname="${5:-lab0}"
    local port="${ns}-p"
    add_ns "$ns"
    ip link add "$ifname" netns "$ns" type veth peer name "$port" netns "$switch"
    [ -z "$mac" ] || ip -n "$ns" link set "$ifname" address "$mac"
    ip -n "$ns" addr add "$address" dev "$ifname"
    ip -n "$ns" link set "$ifname" up
    ip -n "$switch" link set "$port" master br0 up
}

# add_link NS1 IFNAME1 ADDRESS1/PREFIX NS2 IFNAME2 ADDRESS2/PREFIX: a point-to-point veth
# between two namespaces made before.
add_link() {
    ip link add "$2" netns "$1" type veth peer name "$5" netns "$4"
    ip -n "$1" addr add "$3" dev "$2"
    ip -n "$1" link set "$2" up
    ip -n "$4" addr add "$6" dev "$5"
    ip -n "$4" link set "$5" up
}

# use_own_names NS HOSTS: names in NS come from the hosts file given (its whole text), then
# from a resolver on loopback, where nobody answers: no name lookup leaves the lab.
use_own_names() {
    mkdir -p "/etc/netns/$1"
    printf '%s' "$2" >"/etc/netns/$1/hosts"
    printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"/etc/netns/$1/resolv.conf"
    printf 'hosts: files dns\n' >"/etc/netns/$1/nsswitch.conf"
}
