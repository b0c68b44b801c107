#pragma once

#include "core/engine_run/engine_runner.h"
#include "core/lookup/lookup_options.h"
#include "core/probe/icmp_client.h"
#include "core/probe/privileges.h"
#include "core/range/address_range.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/reply_handling.h"
#include "core/sweep/sweep_progress.h"
#include "core/sweep/sweep_threads.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Everything a sweep and a "Ping Host" work with, in one place: the engines' runner with its
// parts (the echo client, the lookup options, the running flag, the hand-over queue, the
// reply handler bound to the client and the threads that echo). The main window makes one and goes
// through it alone: the session hands out no part to change. The lab tests and the benchmarks make
// their own, so that every one of them starts the engines the same way.
//
// A sweep or a "Ping Host" runs in this process where this process can do what it needs (a
// ping socket opens, nothing to ask by ARP, or it holds CAP_NET_RAW itself, as root does), and
// in the probe program otherwise, which alone may hold that capability. Either way the same
// lines, rows, progress and end reach the queue and the progress, and Stop works the same.
//
// Everything but the workers lives on the thread that made the session (the user
// interface's). The workers hand their changes over through the session's queue, which the
// user interface empties through handOver(); the session waits for them before it goes.
class SweepSession
{
public:
    using Engine = SweepEngine;

    // Where the engines run: the probe program to use, if any, and when.
    struct EngineHome
    {
        enum class Use
        {
            WhereNeeded, // in the probe only when this process cannot do the job and it can
            ThisProcess, // always here (tests of this process's engines)
            Probe,       // always in the probe (tests of the probe's path)
        };
        Use use = Use::WhereNeeded;
        std::optional<std::string> probe = probeProgramBesideThisOne();
    };

    // threadStarter starts the workers; lookups are what the reply handling runs for a host
    // that answered, the same for both engines. Tests give their own of either.
    explicit SweepSession(SweepThreads::Starter threadStarter = SweepThreads::defaultStarter,
                          NeighbourLookups lookups = NeighbourLookups::system());
    // Stops a sweep still under way and waits for every worker.
    ~SweepSession();
    SweepSession(const SweepSession &) = delete;
    SweepSession &operator=(const SweepSession &) = delete;

    // The echo client, to read; its time-out is set through setTimeout.
    const IcmpClient &client() const { return engines_.client(); }
    // How long each echo waits for its reply, from the next echo on. Any thread.
    void setTimeout(int milliseconds) { engines_.setTimeout(milliseconds); }

    // What the reply handling looks up, set one by one, from the next reply on.
    void setRetrieveMac(bool retrieve) { engines_.setRetrieveMac(retrieve); }
    void setRetrieveHostName(bool retrieve) { engines_.setRetrieveHostName(retrieve); }
    void setShowArpOnly(bool show) { engines_.setShowArpOnly(show); }

    // Where the user interface takes what the workers hand over.
    HandOverOutlet handOver() { return engines_.handOver(); }

    // From the next sweep or "Ping Host" on. User-interface thread only.
    void setEngineHome(EngineHome home) { home_ = std::move(home); }

    // Whether a sweep with this engine over this range would run in the probe program.
    bool sweepRunsInProbe(const AddressRange &range, Engine engine) const;

    // Why a sweep with this engine over this range, which would ask a local link by ARP, will
    // not: with ping sockets open, neither this process nor the probe program may. Nothing
    // where it asks, where ARP is not its way, or where it cannot send at all. A sequential
    // sweep that cannot ask counts a host that ignores ping only where the kernel asks for it
    // during the sweep, not one whose neighbour entry it holds from before.
    std::optional<NoArpReason> whyNotAskingByArp(const AddressRange &range, Engine engine) const;

    // The pace a parallel sweep of the range would keep, in addresses per second, asking a
    // local link by ARP where this process or its probe program may; never faster than a pace
    // set with setParallelPace.
    double expectedParallelPace(const AddressRange &range) const;

    // Raises the flag for a new sweep and starts its worker on a copy of the range, with
    // the echo client's time-out as it is now. The worker counts into progress, if given,
    // and keeps it alive. False when no thread could be started: the flag then stays
    // raised until stop(), and the progress is finished.
    bool startSweep(const AddressRange &range, Engine engine,
                    std::shared_ptr<SweepProgress> progress = nullptr);

    // The pace of the parallel engine, in echoes and in ARP requests per second alike, for the
    // sweeps started from now on; by default the engine's own. ARP requests never go faster
    // than their link's figure. User-interface thread only.
    void setParallelPace(double sendsPerSecond) { engines_.setParallelPace(sendsPerSecond); }

    // One echo to host on a thread of its own, after the workers started before it, so
    // that its lines follow a stopped sweep's last ones: firstLine, then the echo with its
    // reply handling. ended runs on that thread once the echo is over, with the error that
    // ended it, if any. False when the thread could not be started; nothing runs then.
    using PingEnded = EngineRunner::PingEnded;
    bool startPingHost(std::string host, std::string firstLine, PingEnded ended);

    // Hands the sequential sweep under way to the parallel engine, from its next address on:
    // the same token and progress, and the log and the table going on in range order as if
    // the whole sweep had been parallel. False when no sequential sweep runs (a sweep that has
    // already begun its last address just ends).
    bool switchToParallel() { return engines_.switchToParallel(); }

    // The sweep's worker ends after the echo under way and sends nothing more; what it still
    // hands over never waits to be taken.
    void stop() { engines_.stop(); }

    // True from startSweep until the sweep's worker has gone through its range or stop().
    bool isSweeping() const { return engines_.isSweeping(); }

    // Waits until every worker and echo thread has returned.
    void waitForWorkers() { engines_.waitForWorkers(); }

private:
    // Whether the probe program may do what this process may not.
    bool probeHoldsRawCapability() const;
    bool jobNeedsProbe(const std::function<bool()> &asksByArp) const;

    EngineHome home_;
    EngineRunner engines_;
};
