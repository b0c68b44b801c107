#pragma once

#include "core/lookup/lookup_options.h"
#include "core/probe/icmp_client.h"
#include "core/probe/privileges.h"
#include "core/range/address_range.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/reply_handling.h"
#include "core/sweep/running_flag.h"
#include "core/sweep/sweep_progress.h"
#include "core/sweep/sweep_threads.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Everything a sweep and a "Ping Host" work with, in one place: the echo client, the lookup
// options, the running flag, the hand-over queue, the reply handler bound to the client and
// the threads that echo. The main window makes one and goes through it alone: the session
// hands out no part to change. The lab tests and the benchmarks make their own, so that
// every one of them starts the engines the same way.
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
    enum class Engine
    {
        Sequential, // one echo after the other, on the echo client
        Parallel,   // many echoes in flight on a socket of the worker's own
    };

    // Where the engines run: the probe program to use, if any, and when.
    struct EngineHome
    {
        enum class Use
        {
            WhereNeeded, // in the probe only when this process cannot do the job and it can
            ThisProcess, // always here (the probe program's own session)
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
    const IcmpClient &client() const { return client_; }
    // How long each echo waits for its reply, from the next echo on. Any thread.
    void setTimeout(int milliseconds) { client_.SetReceiveTimeout(milliseconds); }

    // What the reply handling looks up, set one by one, from the next reply on.
    void setRetrieveMac(bool retrieve) { lookupOptions_.retrieveMac = retrieve; }
    void setRetrieveHostName(bool retrieve) { lookupOptions_.retrieveHostName = retrieve; }
    void setShowArpOnly(bool show) { lookupOptions_.showArpOnly = show; }

    // Where the user interface takes what the workers hand over.
    HandOverOutlet handOver() { return handOver_; }

    // From the next sweep or "Ping Host" on. User-interface thread only.
    void setEngineHome(EngineHome home) { home_ = std::move(home); }

    // Whether a sweep with this engine over this range would run in the probe program.
    bool sweepRunsInProbe(const AddressRange &range, Engine engine) const;

    // Why a sweep with this engine over this range, which would ask a local link by ARP, will
    // not: with ping sockets open, neither this process nor the probe program may. Nothing
    // where it asks, where ARP is not its way, or where it cannot send at all.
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
    void setParallelPace(double sendsPerSecond) { parallelPace_ = sendsPerSecond; }

    // From the next sweep on, no sweep sends faster than the engines' own figures, whatever
    // the pace set and whatever the time-out: the parallel engine's echoes at most its pace,
    // the sequential one's spaced so too. The probe program's session holds this bound, as it
    // obeys a job that anyone may write; a session of the window's own process does not (run
    // as root, benchmarks go faster). User-interface thread only.
    void boundSending() { bounded_ = true; }

    // One echo to host on a thread of its own, after the workers started before it, so
    // that its lines follow a stopped sweep's last ones: firstLine, then the echo with its
    // reply handling. ended runs on that thread once the echo is over, with the error that
    // ended it, if any. False when the thread could not be started; nothing runs then.
    using PingEnded = std::function<void(std::exception_ptr failure)>;
    bool startPingHost(std::string host, std::string firstLine, PingEnded ended);

    // Hands the sequential sweep under way to the parallel engine, from its next address on:
    // the same token and progress, and the log and the table going on in range order as if
    // the whole sweep had been parallel. False when no sequential sweep runs (a sweep that has
    // already begun its last address just ends).
    bool switchToParallel();

    // From now on the workers pause, sends included, while this many changes wait to be
    // taken through handOver(), and go on once they are taken: for the probe program's
    // session, whose window may stop reading for a while. Nothing is dropped.
    void holdWorkersAt(std::size_t changes) { handOver_.holdPushesAt(changes); }

    // The sweep's worker ends after the echo under way and sends nothing more; what it still
    // hands over never waits to be taken.
    void stop()
    {
        running_.lower();
        handOver_.releaseHeldPushes();
    }

    // True from startSweep until the sweep's worker has gone through its range or stop().
    bool isSweeping() const { return running_.isRaised(); }

    // Waits until every worker and echo thread has returned.
    void waitForWorkers() { threads_.joinAll(); }

private:
    void runParallel(const AddressRange &range, std::uint64_t token, int timeoutMs,
                     std::optional<double> pace, SweepProgress *progress,
                     std::uint64_t firstIndex = 0);
    // Whether the probe program may do what this process may not.
    bool probeHoldsRawCapability() const;
    bool jobNeedsProbe(const std::function<bool()> &asksByArp) const;

    const NeighbourLookups lookups_;
    IcmpClient client_;
    LookupOptions lookupOptions_;
    RunningFlag running_;
    HandOverQueue handOver_;
    // Bound to the client from construction on; runs on the thread that made the echo.
    const ReplyHandler replyHandler_;
    std::optional<double> parallelPace_;
    bool bounded_ = false;
    EngineHome home_;
    // Raised to hand the sequential sweep started last to the parallel engine.
    std::shared_ptr<std::atomic<bool>> handOverToParallel_;
    // Last, so that the workers are joined before anything they use goes.
    SweepThreads threads_;
};
