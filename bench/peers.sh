#!/usr/bin/env bash
# Quillet's parallel sweep beside fping, nmap and arp-scan, in a lab of network namespaces
# of its own (made with tests/lab/namespaces.sh) that it removes again, also on failure or
# Ctrl-C:
#   198.19.0.1/20     the client, where every sweep runs (interface lab0)
#   198.19.0.10-29    20 hosts that answer echo, each with its own MAC and a name in the
#                     client's hosts file (host01.peers.test ...); the rest of the /20 is vacant
#   198.19.0.40-42    3 hosts that answer ARP and drop every echo (a firewalled PC): with
#                     Options › Show Hosts That Ignore Ping Quillet lists them, as arp-scan
#   198.19.0.254      router to 198.18.0.0/16, where only 5 addresses answer; it drops the
#                     rest without a word and without resolving neighbours for them
# Every sweep uses a time-out of 1000 ms and one echo per address. Prints one table and the
# live sets beside fping's. Needs root, fping, nmap and arp-scan (Debian packages).
#
#   bench/peers.sh [QUILLET_PARALLEL_SWEEP] [--runs N] [--overflow-peer] [--flat16]
#                  [--before OTHER_PARALLEL_SWEEP]
#
# Every Quillet sweep of the client's own network with lookups off (the /20, the flat /16) also
# prints how many ARP requests the client sent per vacant address: the frames it sent on its
# link, less one per live host. --before runs another build's sweep (of an earlier commit, say)
# on those ranges too, run for run in turns with this one, and prints its time, its requests
# and the ratio.
#
# --flat16 last widens the client's prefix to /16 and sweeps all 65,534 addresses, once,
# beside arp-scan (about four and a half minutes); nmap takes more than 20 minutes there and
# is left out.
#
# --overflow-peer also runs fping -i1 on the /20: it fills the kernel's neighbour table,
# which every namespace on the machine shares, past its limit for a few seconds, so run it
# only on a machine where nothing else needs the network meanwhile.
set -u
cd "$(dirname "$0")/.." || exit 1
sweep=build/bench/quillet_parallel_sweep
runs=3
overflow_peer=0
flat16=0
before_sweep=""
while [ "$#" -gt 0 ]; do
    case "$1" in
    --runs) runs="$2"; shift ;;
    --overflow-peer) overflow_peer=1 ;;
    --flat16) flat16=1 ;;
    --before) before_sweep="$(realpath "$2")"; shift ;;
    *) sweep="$1" ;;
    esac
    shift
done
sweep="$(realpath "$sweep")"
if [ "$(id -u)" -ne 0 ]; then
    echo "peers: needs root for network namespaces" >&2
    exit 77
fi
for tool in fping nmap arp-scan; do
    command -v "$tool" >/dev/null || { echo "peers: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done

# shellcheck source=tests/lab/namespaces.sh
. tests/lab/namespaces.sh

p="qp$$"
client="${p}c"
switch="${p}w"

add_switch "$switch"
add_segment_host "$switch" "$client" 198.19.0.1/20 02:19:00:00:00:01
hosts="127.0.0.1	localhost"$'\n'
for i in $(seq 1 20); do
    add_segment_host "$switch" "${p}h$i" "198.19.0.$((9 + i))/20" "$(printf '02:19:00:00:01:%02x' "$i")"
    hosts+="198.19.0.$((9 + i))	$(printf 'host%02d.peers.test' "$i")"$'\n'
done
for i in 1 2 3; do
    add_segment_host "$switch" "${p}s$i" "198.19.0.$((39 + i))/20" "$(printf '02:19:00:00:02:%02x' "$i")"
    in_ns "${p}s$i" sysctl -qw net.ipv4.icmp_echo_ignore_all=1
done
add_segment_host "$switch" "${p}r" 198.19.0.254/20 02:19:00:00:00:fe
in_ns "${p}r" sysctl -qw net.ipv4.ip_forward=1
add_ns "${p}f"
add_link "${p}r" far0 198.19.128.1/30 "${p}f" lab0 198.19.128.2/30
ip -n "${p}f" route add default via 198.19.128.1
ip -n "${p}r" route add blackhole 198.18.0.0/16
far_live="198.18.0.7 198.18.50.1 198.18.100.100 198.18.200.9 198.18.255.254"
for a in $far_live; do
    ip -n "${p}f" addr add "$a/32" dev lab0
    ip -n "${p}r" route add "$a/32" via 198.19.128.2
done
ip -n "$client" route add 198.18.0.0/16 via 198.19.0.254
use_own_names "$client" "$hosts"
for _ in $(seq 1 50); do
    ip netns exec "$client" fping -q -r0 -t200 198.19.0.10 2>/dev/null && break
    sleep 0.1
done

in_client() { ip netns exec "$client" "$@"; }
# The frames the client sent, counted on its link: with lookups off, the ARP requests and one
# echo per live host (more where the sweep sent some again).
tx_packets() { ip netns exec "$client" cat /sys/class/net/lab0/statistics/tx_packets; }
arp_count_start() { tx_base=$(tx_packets); }
arp_requests_sent() { echo $(($(tx_packets) - tx_base)); }
live_file=$(mktemp)
# Runs a command in the client, prints its seconds; its live set goes to $live_file.
timed() { # PARSER COMMAND...
    local parser="$1"
    shift
    ip -n "$client" neigh flush all
    ip -n "${p}r" neigh flush all
    local start end
    start=$(date +%s.%N)
    in_client "$@" 2>/dev/null | $parser | sort -V >"$live_file"
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
to_number() { local IFS=.; set -- $1; echo $(((($1 * 256 + $2) * 256 + $3) * 256 + $4)); }
# The requests beyond one per live host, per vacant address, of every run: VACANT LIVE COUNTS...
per_vacant() {
    local vacant="$1" live="$2" out="" n
    shift 2
    for n in "$@"; do out+="$(printf '%.2f' "$(echo "scale=4; ($n - $live) / $vacant" | bc)") "; done
    echo "${out% }"
}
quillet_live() { sed -n '/^live:/,$p' | tail -n +2; }
fping_live() { cat; }
nmap_live() { sed -n 's/^Host: \([0-9.]*\) .*Status: Up/\1/p'; }
arpscan_live() { awk '/^[0-9]+\./ {print $1}'; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
nmap_flags="-n -sn -PE --send-ip --max-retries 0 --min-rtt-timeout 1000ms --initial-rtt-timeout 1000ms --max-rtt-timeout 1000ms -oG -"

# NAME LOOKUPS RANGE-FIRST RANGE-LAST then the peers as "LABEL|PARSER|COMMAND"
# Quillet lists the hosts that answer only ARP where arp_only is 1.
declare -A seconds
arp_only=0
row() {
    local name="$1" lookups="$2" first="$3" last="$4"
    shift 4
    local times=() t fping_set="" arpscan_set="" quillet_set="" requests=() before_times=()
    local before_requests=() before_live=0 asked_by_arp=0
    [ "$lookups" = 0 ] && [ "${first%.*.*}" = 198.19 ] && asked_by_arp=1
    for _ in $(seq 1 "$runs"); do
        arp_count_start
        times+=("$(timed quillet_live "$sweep" "$first" "$last" 1000 "$lookups" "$arp_only")")
        requests+=("$(arp_requests_sent)")
        quillet_set=$(cat "$live_file")
        if [ -n "$before_sweep" ] && [ "$asked_by_arp" = 1 ]; then
            arp_count_start
            before_times+=("$(timed quillet_live "$before_sweep" "$first" "$last" 1000 0 "$arp_only")")
            before_requests+=("$(arp_requests_sent)")
            before_live=$(wc -l <"$live_file")
        fi
    done
    printf '%s\n' "$quillet_set" >"$live_file"
    seconds["$name|Quillet"]=$(printf '%s\n' "${times[@]}" | median)
    printf '%-34s %-44s %8.2f s  %3d live\n' "$name" "Quillet parallel" "${seconds["$name|Quillet"]}" "$(wc -l <"$live_file")"
    local addresses vacant
    addresses=$(($(to_number "$last") - $(to_number "$first") + 1))
    vacant=$((addresses - $(wc -l <"$live_file")))
    if [ "$asked_by_arp" = 1 ] && [ "$vacant" -gt 0 ]; then
        printf '%-34s %-44s %8s    %s\n' "" "ARP requests per vacant address" \
            "$(per_vacant "$vacant" "$(wc -l <"$live_file")" "${requests[@]}")" "($addresses addresses, runs in order)"
    fi
    if [ "${#before_times[@]}" -gt 0 ]; then
        local before_median
        before_median=$(printf '%s\n' "${before_times[@]}" | median)
        printf '%-34s %-44s %8.2f s  %3d live\n' "" "the build before (--before)" "$before_median" "$before_live"
        printf '%-34s %-44s %8s\n' "" "its ARP requests per vacant address" \
            "$(per_vacant "$vacant" "$before_live" "${before_requests[@]}")"
        printf '%-34s %-44s %8.3f   (runs: %s / %s)\n' "" "ratio to the build before" \
            "$(echo "scale=3; ${seconds["$name|Quillet"]} / $before_median" | bc)" "${times[*]}" "${before_times[*]}"
    fi
    local best=""
    for peer in "$@"; do
        local label="${peer%%|*}" rest="${peer#*|}"
        local parser="${rest%%|*}" command="${rest#*|}"
        times=()
        for _ in $(seq 1 "$runs"); do
            # shellcheck disable=SC2086
            times+=("$(timed "$parser" $command)")
        done
        t=$(printf '%s\n' "${times[@]}" | median)
        [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ] && best=$t
        [ "${label%% *}" = fping ] && fping_set=$(cat "$live_file")
        [ "${label%% *}" = arp-scan ] && arpscan_set=$(cat "$live_file")
        printf '%-34s %-44s %8.2f s  %3d live\n' "" "$label" "$t" "$(wc -l <"$live_file")"
    done
    if [ -n "$best" ]; then
        printf '%-34s %-44s %8.2f\n' "" "ratio to the fastest peer" "$(echo "scale=3; ${seconds["$name|Quillet"]} / $best" | bc)"
    fi
    if [ -n "$fping_set" ]; then
        if [ "$quillet_set" = "$fping_set" ]; then
            printf '%-34s %s\n' "" "live set: the same as fping's"
        else
            printf '%-34s %s\n' "" "live set differs from fping's:"
            diff <(echo "$quillet_set") <(echo "$fping_set") | sed 's/^/      /'
        fi
    fi
    # arp-scan never lists the client itself, which answers Quillet's echo.
    if [ "$arp_only" = 1 ] && [ -n "$arpscan_set" ]; then
        quillet_set=$(echo "$quillet_set" | grep -vx 198.19.0.1)
        if [ "$quillet_set" = "$arpscan_set" ]; then
            printf '%-34s %s\n' "" "host set: the same as arp-scan's (the client itself aside)"
        else
            printf '%-34s %s\n' "" "host set differs from arp-scan's:"
            diff <(echo "$quillet_set") <(echo "$arpscan_set") | sed 's/^/      /'
        fi
    fi
}

echo "Date: $(date '+%Y-%m-%d %H:%M %Z'); $(nproc) cores, $(uname -sr); median of $runs runs"
row "on-link /24, 20 live, lookups on" 1 198.19.0.1 198.19.0.254 \
    "fping -r0 -t1000 -i1|fping_live|fping -a -q -r0 -t1000 -i1 -g 198.19.0.1 198.19.0.254" \
    "nmap --min-rate 1000|nmap_live|nmap $nmap_flags --min-rate 1000 198.19.0.1-254" \
    "arp-scan|arpscan_live|arp-scan -q -x -I lab0 198.19.0.1-198.19.0.254"
# The same /24 without reverse names: each live host is asked for its own (none answers here),
# beside the sweep that asks the resolver alone, as Quillet did before it asked hosts.
printf '127.0.0.1\tlocalhost\n' >"/etc/netns/$client/hosts"
row "on-link /24, 20 live, no reverse names" 1 198.19.0.1 198.19.0.254 \
    "Quillet, names from the resolver alone|quillet_live|$sweep 198.19.0.1 198.19.0.254 1000 2"
printf '%s' "$hosts" >"/etc/netns/$client/hosts"
row "routed /16, 5 live, lookups off" 0 198.18.0.1 198.18.255.254 \
    "fping -r0 -t1000 -i0.2|fping_live|fping -a -q -r0 -t1000 -i0.2 -g 198.18.0.1 198.18.255.254" \
    "nmap --min-rate 5000|nmap_live|nmap $nmap_flags --min-rate 5000 198.18.0-255.1-254"
overflows() { dmesg | grep -c 'neighbor table overflow'; }
# The most incomplete or failed neighbour entries seen while COMMAND ran, sampled every 100 ms.
most_unresolved() { # COMMAND...
    local most=0 n
    "$@" >/dev/null &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        n=$(ip -n "$client" neigh show | grep -c -E 'INCOMPLETE|FAILED')
        [ "$n" -gt "$most" ] && most=$n
        sleep 0.1
    done
    wait "$pid"
    echo "$most"
}
before=$(overflows)
row "on-link /20 (4,064), 20 live, lookups off" 0 198.19.0.1 198.19.15.254 \
    "nmap -sn -n (defaults)|nmap_live|nmap -n -sn -oG - 198.19.0-15.1-254" \
    "arp-scan (defaults)|arpscan_live|arp-scan -q -x -I lab0 198.19.0.0/20"
echo "    \"neighbor table overflow\" lines these sweeps added to the kernel log: $(($(overflows) - before))"
# The same /20 in the probe program, as a window without privileges sweeps it, side by side
# with the sweep in this process, run after run.
here=() probed=()
for _ in $(seq 1 "$runs"); do
    here+=("$(timed quillet_live "$sweep" 198.19.0.1 198.19.15.254 1000 0)")
    here_set=$(cat "$live_file")
    probed+=("$(timed quillet_live "$sweep" 198.19.0.1 198.19.15.254 1000 0 probe)")
done
here_median=$(printf '%s\n' "${here[@]}" | median)
probed_median=$(printf '%s\n' "${probed[@]}" | median)
printf '%-34s %-44s %8.2f s  %3d live\n' "on-link /20 in the probe" "Quillet parallel, probe program" \
    "$probed_median" "$(wc -l <"$live_file")"
printf '%-34s %-44s %8.2f\n' "" "ratio to the same sweep in-process" \
    "$(echo "scale=3; $probed_median / $here_median" | bc)"
[ "$(cat "$live_file")" = "$here_set" ] || echo "    the probe's live set differs from the in-process sweep's"
ip -n "$client" neigh flush all
echo "    most incomplete or failed neighbour entries during the Quillet /20 sweep: $(most_unresolved in_client "$sweep" 198.19.0.1 198.19.15.254 1000 0)"
arp_only=1
row "on-link /20, hosts ignoring ping shown" 0 198.19.0.1 198.19.15.254 \
    "nmap -sn -n (defaults)|nmap_live|nmap -n -sn -oG - 198.19.0-15.1-254" \
    "arp-scan (defaults)|arpscan_live|arp-scan -q -x -I lab0 198.19.0.0/20"
arp_only=0
# Right after fping and nmap, whose failed entries are still in the table: no flush before it.
in_client fping -a -q -r0 -t1000 -i1 -g 198.19.0.1 198.19.0.254 >/dev/null 2>&1
in_client nmap $nmap_flags --min-rate 1000 198.19.0.1-254 >/dev/null 2>&1
start=$(date +%s.%N)
in_client "$sweep" 198.19.0.1 198.19.0.254 1000 1 >"$live_file.macs" 2>/dev/null
printf '%-34s %-44s %8.2f s  %3d live\n' "on-link /24 after fping and nmap" "Quillet parallel, MAC on" \
    "$(echo "$(date +%s.%N) - $start" | bc)" "$(quillet_live <"$live_file.macs" | wc -l)"
rm -f "$live_file.macs"
if [ "$overflow_peer" = 1 ]; then
    before=$(overflows)
    t=$(timed fping_live fping -a -q -r0 -t1000 -i1 -g 198.19.0.0/20)
    printf '%-34s %-44s %8.2f s  %3d live\n' "" "fping -r0 -t1000 -i1 (4,094 addresses)" "$t" "$(wc -l <"$live_file")"
    echo "    \"neighbor table overflow\" lines fping added to the kernel log: $(($(overflows) - before))"
fi
if [ "$flat16" = 1 ]; then
    ip -n "$client" addr del 198.19.0.1/20 dev lab0
    ip -n "$client" addr add 198.19.0.1/16 dev lab0
    before=$(overflows)
    runs=1 row "flat on-link /16 (65,534), 20 live, lookups off" 0 198.19.0.1 198.19.255.254 \
        "arp-scan (defaults)|arpscan_live|arp-scan -q -x -I lab0 198.19.0.0/16"
    echo "    \"neighbor table overflow\" lines these sweeps added to the kernel log: $(($(overflows) - before))"
fi
rm -f "$live_file"
