#pragma once

#include "core/lookup/lookup_options.h"
#include "core/probe/icmp_client.h"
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

enum class SweepEngine
{
    Sequential, // one echo after the other, on the echo client
    Parallel,   // many echoes in flight on a socket of the worker's own
};

// The parts a sweep or a "Ping Host" works with (the echo client, the lookup options, the
// running flag, the hand-over queue, the reply handler bound to the client, the worker
// threads) and the start of either engine on them in this process. The window's sweep
// session runs its jobs here or hands them to the probe program through startSweepWith; the
// probe program runs the job it was given here.
//
// Everything but the workers lives on the thread that made the runner. The workers hand their
// changes over through the queue, which its owner empties through handOver(); the runner
// waits for them before it goes.
class EngineRunner
{
public:
    // What a sweep's worker is given when it starts: the sweep's token in the running flag,
    // the echo client's time-out as it was at the start, the parallel engine's pace if one
    // was set, and for a sequential sweep the flag that hands it to the parallel engine.
    struct SweepStart
    {
        std::uint64_t token = 0;
        int timeoutMs = 1000;
        std::optional<double> pace;
        const std::atomic<bool> *switchToParallel = nullptr;
        SweepProgress *progress = nullptr;
    };
    using SweepWork = std::function<void(const SweepStart &start)>;

    // threadStarter starts the workers; lookups are what the reply handling runs for a host
    // that answered, the same for both engines.
    explicit EngineRunner(SweepThreads::Starter threadStarter, NeighbourLookups lookups);
    // Stops a sweep still under way and waits for every worker.
    ~EngineRunner();
    EngineRunner(const EngineRunner &) = delete;
    EngineRunner &operator=(const EngineRunner &) = delete;

    const IcmpClient &client() const { return client_; }
    // How long each echo waits for its reply, from the next echo on. Any thread.
    void setTimeout(int milliseconds) { client_.setReceiveTimeout(milliseconds); }

    const LookupOptions &lookupOptions() const { return lookupOptions_; }
    void setRetrieveMac(bool retrieve) { lookupOptions_.retrieveMac = retrieve; }
    void setRetrieveHostName(bool retrieve) { lookupOptions_.retrieveHostName = retrieve; }
    void setShowArpOnly(bool show) { lookupOptions_.showArpOnly = show; }

    // Where the owner takes what the workers hand over.
    HandOverOutlet handOver() { return handOver_; }

    // The pace of the parallel engine, in echoes and in ARP requests per second alike, for
    // the sweeps started from now on; by default the engine's own.
    void setParallelPace(double sendsPerSecond) { parallelPace_ = sendsPerSecond; }
    std::optional<double> parallelPace() const { return parallelPace_; }

    // From the next sweep on, no sweep sends faster than the engines' own figures, whatever
    // the pace set and whatever the time-out: the parallel engine's echoes at most its pace,
    // the sequential one's spaced so too. The probe program holds this bound, as it obeys a
    // job that anyone may write; the window's own process does not (run as root, benchmarks
    // go faster).
    void boundSending() { bounded_ = true; }

    // From now on the workers pause, sends included, while this many changes wait to be
    // taken through handOver(), and go on once they are taken. Nothing is dropped.
    void holdWorkersAt(std::size_t changes) { handOver_.holdPushesAt(changes); }

    // Raises the flag for a new sweep and starts its worker in this process on a copy of the
    // range. The worker counts into progress, if given, and keeps it alive. False when no
    // thread could be started: the flag then stays raised until stop(), and the progress is
    // finished.
    bool startSweep(const AddressRange &range, SweepEngine engine,
                    std::shared_ptr<SweepProgress> progress = nullptr);

    // The same start for a sweep whose work is done elsewhere (the probe program): work runs
    // on the sweep's worker thread and ends the sweep as a worker of this process would.
    bool startSweepWith(SweepEngine engine, SweepWork work,
                        std::shared_ptr<SweepProgress> progress = nullptr);

    // One echo to host in this process, on a thread of its own after the workers started
    // before it: firstLine, then the echo with its reply handling. ended runs on that thread
    // once the echo is over, with the error that ended it, if any.
    using PingEnded = std::function<void(std::exception_ptr failure)>;
    bool startPingHost(std::string host, std::string firstLine, PingEnded ended);

    // Runs task on a worker thread of its own, after the workers started before it.
    bool startTask(std::function<void()> task) { return threads_.start(std::move(task)); }

    // Hands the sequential sweep under way to the parallel engine, from its next address on.
    // False when no sequential sweep runs.
    bool switchToParallel();

    // The sweep's worker ends after the echo under way and sends nothing more; what it still
    // hands over never waits to be taken.
    void stop()
    {
        running_.lower();
        handOver_.releaseHeldPushes();
    }

    bool isSweeping() const { return running_.isRaised(); }

    // Waits until every worker and echo thread has returned.
    void waitForWorkers() { threads_.joinAll(); }

    // For work done elsewhere: the flag its sweep is stopped by, the queue it hands over to.
    RunningFlag &running() { return running_; }
    HandOverQueue &queue() { return handOver_; }

private:
    void runLocally(const AddressRange &range, SweepEngine engine, const SweepStart &start);
    void runParallel(const AddressRange &range, const SweepStart &start,
                     std::uint64_t firstIndex = 0);

    const NeighbourLookups lookups_;
    IcmpClient client_;
    LookupOptions lookupOptions_;
    RunningFlag running_;
    HandOverQueue handOver_;
    // Bound to the client from construction on; runs on the thread that made the echo.
    const ReplyHandler replyHandler_;
    std::optional<double> parallelPace_;
    bool bounded_ = false;
    // Raised to hand the sequential sweep started last to the parallel engine.
    std::shared_ptr<std::atomic<bool>> handOverToParallel_;
    // Last, so that the workers are joined before anything they use goes.
    SweepThreads threads_;
};
