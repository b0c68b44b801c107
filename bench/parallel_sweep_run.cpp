// One parallel sweep of a range, for the peers comparison of bench/peers.sh: prints the
// seconds it took and the addresses that answered, one a line, after the line "live:". With
// ARP_ONLY 1 the hosts that answered ARP but not the echo are listed too, as the window does
// with Options › Show Hosts That Ignore Ping.
//
//   quillet_parallel_sweep FIRST LAST TIMEOUT_MS LOOKUPS(0|1) [ARP_ONLY(0|1)]
#include "core/range/address_range.h"
#include "core/session/sweep_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s FIRST LAST TIMEOUT_MS LOOKUPS(0|1) [ARP_ONLY(0|1)]\n",
                     argv[0]);
        return 2;
    }
    const auto range = ParseAddressRange(argv[1], argv[2]);
    if (!range) {
        std::fprintf(stderr, "not a range\n");
        return 2;
    }
    SweepSession session;
    session.lookupOptions().retrieveMac = argv[4][0] == '1';
    session.lookupOptions().retrieveHostName = argv[4][0] == '1';
    session.lookupOptions().showArpOnly = argc == 6 && argv[5][0] == '1';
    session.client().SetReceiveTimeout(std::atoi(argv[3]));
    const auto start = std::chrono::steady_clock::now();
    if (!session.startSweep(*range, SweepSession::Engine::Parallel)) {
        std::fprintf(stderr, "cannot start a thread\n");
        return 1;
    }
    session.waitForWorkers();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("seconds: %.3f\nlive:\n", seconds);
    for (const auto &change : session.handOver().takeAll())
        if (const auto *row = std::get_if<handover::RowAdded>(&change))
            std::printf("%s\n", row->caption.c_str());
    return 0;
}
