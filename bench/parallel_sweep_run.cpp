// One parallel sweep of a range, for the peers comparison of bench/peers.sh: prints the
// seconds it took and the addresses that answered, one a line, after the line "live:". With
// ARP_ONLY 1 the hosts that answered ARP but not the echo are listed too, as the window does
// with Options › Show Hosts That Ignore Ping.
//
//   quillet_parallel_sweep FIRST LAST TIMEOUT_MS LOOKUPS(0|1|2) [ARP_ONLY(0|1)] [probe]
//
// LOOKUPS: 0 none, 1 the MAC address and the host name as the window looks them up, 2 the
// same but the name from the resolver alone, without asking a nameless host itself (as
// Quillet did before it asked hosts). ARP_ONLY 1 lists the hosts that answer ARP but not the
// echo. With "probe" the sweep runs in the probe program, as it does for a window without
// privileges, and the seconds include starting it.
#include "core/range/address_range.h"
#include "core/session/sweep_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

int main(int argc, char **argv)
{
    bool inProbe = false, arpOnly = false, understood = argc >= 5 && argc <= 7;
    for (int i = 5; i < argc; ++i) {
        const std::string word = argv[i];
        inProbe = inProbe || word == "probe";
        arpOnly = arpOnly || word == "1";
        understood = understood && (word == "probe" || word == "0" || word == "1");
    }
    if (!understood) {
        std::fprintf(stderr,
                     "usage: %s FIRST LAST TIMEOUT_MS LOOKUPS(0|1|2) [ARP_ONLY(0|1)] [probe]\n",
                     argv[0]);
        return 2;
    }
    const auto range = parseAddressRange(argv[1], argv[2]);
    if (!range) {
        std::fprintf(stderr, "not a range\n");
        return 2;
    }
    const char lookups = argv[4][0];
    NeighbourLookups resolverOnly = NeighbourLookups::system();
    resolverOnly.askHost = nullptr;
    SweepSession session(SweepThreads::defaultStarter,
                         lookups == '2' ? resolverOnly : NeighbourLookups::system());
    if (inProbe)
        session.setEngineHome({.use = SweepSession::EngineHome::Use::Probe,
                               .probe = std::string(QUILLET_PROBE_PROGRAM)});
    session.setRetrieveMac(lookups != '0');
    session.setRetrieveHostName(lookups != '0');
    session.setShowArpOnly(arpOnly);
    session.setTimeout(std::atoi(argv[3]));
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
