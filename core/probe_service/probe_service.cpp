#include "core/probe_service/probe_service.h"

#include "core/engine_run/engine_runner.h"
#include "core/probe/whole_write.h"
#include "core/probe_link/probe_messages.h"
#include "core/probe_link/wire.h"
#include "core/probe_service/job_sockets.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace probe_link;

// How often what the workers handed over is written: as often as the window would take it.
constexpr int WrittenEveryMs = static_cast<int>(HandOverInterval.count());

// A sweep stopped by the window ends within this, whatever its time-out: what has come back by
// then is handed over, the echoes still out are not waited for.
constexpr std::chrono::milliseconds StopHonouredWithin{100};

// What the workers may have handed over and the probe not yet written, at most: a few
// megabytes of lines.
constexpr std::size_t MostChangesWaiting = 16384;

// Reads frames from the window: the job first, then perhaps Stop.
class WindowInput
{
public:
    explicit WindowInput(int input) : input_(input) {}

    // Waits for the next message; nothing at the end of input or when it is no message.
    std::optional<ToProbe> next()
    {
        for (;;) {
            if (std::optional<wire::Frame> frame = reader_.next())
                return decodeToProbe(*frame);
            if (reader_.broken() || !readMore(-1))
                return std::nullopt;
        }
    }

    // Reads what has arrived within timeoutMs; false at the end of input.
    bool readMore(int timeoutMs)
    {
        pollfd watched{input_, POLLIN, 0};
        if (poll(&watched, 1, timeoutMs) <= 0)
            return true;
        std::array<char, 4096> bytes{};
        const ssize_t got = read(input_, bytes.data(), bytes.size());
        if (got < 0)
            return errno == EINTR || errno == EAGAIN;
        if (got == 0)
            return false;
        reader_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(got)));
        return true;
    }

    std::optional<wire::Frame> frame() { return reader_.next(); }
    bool broken() const { return reader_.broken(); }

private:
    int input_;
    wire::FrameReader reader_{LargestJobFrame};
};

// A starter for the runner's one worker that marks when it has returned.
SweepThreads::Starter markingStarter(std::atomic<bool> &workerDone)
{
    return [&workerDone](std::function<void()> task) {
        return SweepThreads::defaultStarter([task = std::move(task), &workerDone] {
            task();
            workerDone.store(true, std::memory_order_release);
        });
    };
}

class ProbeJobRun
{
public:
    ProbeJobRun(WindowInput &input, int output)
        : input_(input), output_(output),
          engines_(markingStarter(workerDone_), NeighbourLookups::system())
    {
        // Whoever writes the job, the probe sends no faster than the engines' own figures.
        engines_.boundSending();
        // A window that does not read pauses the sweep rather than filling the memory.
        engines_.holdWorkersAt(MostChangesWaiting);
    }

    ~ProbeJobRun()
    {
        engines_.stop();
        engines_.waitForWorkers();
    }

    ProbeExit run(const Job &job)
    {
        if (!start(job))
            return refuse("no thread could be started", ProbeExit::CannotRun);
        for (;;) {
            const bool finished = workerDone_.load(std::memory_order_acquire);
            if (!writeWhatIsNew())
                windowGone();
            if (finished) {
                if ((pingEnded_ && !write(*pingEnded_)) || !write(DoneMessage{}))
                    windowGone();
                return ProbeExit::Done;
            }
            int waitMs = WrittenEveryMs;
            if (stoppedAt_) {
                const auto left = StopHonouredWithin - (Clock::now() - *stoppedAt_);
                if (left <= Clock::duration::zero())
                    endStopped();
                waitMs = std::min<int>(
                    waitMs,
                    static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            }
            if (!input_.readMore(waitMs))
                windowGone();
            while (std::optional<wire::Frame> frame = input_.frame()) {
                const std::optional<ToProbe> message = decodeToProbe(*frame);
                if (!message || momentOf(*message) != Moment::AfterJob)
                    return refuse("only Stop or a switch to the parallel engine may follow a job",
                                  ProbeExit::Refused);
                if (std::holds_alternative<StopMessage>(*message)) {
                    engines_.stop();
                    if (!stoppedAt_)
                        stoppedAt_ = Clock::now();
                } else if (std::holds_alternative<SwitchToParallelMessage>(*message))
                    engines_.switchToParallel();
            }
            if (input_.broken())
                return refuse("a message is malformed or too large", ProbeExit::Refused);
        }
    }

private:
    // Nobody reads what the echoes in flight would bring: the probe ends at once, without
    // waiting for them, so it never outlives its window by more than a moment.
    [[noreturn]] static void windowGone() { std::_Exit(static_cast<int>(ProbeExit::WindowGone)); }

    // Stopped, and the worker still waits for echoes: what has come back is handed over with
    // the progress finished, and the probe ends without them, so that a long time-out never
    // holds a stopped sweep up.
    [[noreturn]] void endStopped()
    {
        if (progress_)
            progress_->finish();
        if (!writeWhatIsNew() || !write(DoneMessage{}))
            windowGone();
        std::_Exit(static_cast<int>(ProbeExit::Done));
    }

    bool start(const Job &job)
    {
        if (const auto *sweep = std::get_if<SweepJobMessage>(&job)) {
            setLookups(sweep->retrieveMac, sweep->retrieveHostName, sweep->timeoutMs);
            engines_.setShowArpOnly(sweep->showArpOnly);
            if (sweep->pace)
                engines_.setParallelPace(*sweep->pace);
            progress_ = std::make_shared<SweepProgress>();
            return engines_.startSweep(sweep->range,
                                       sweep->engine == JobEngine::Parallel
                                           ? SweepEngine::Parallel
                                           : SweepEngine::Sequential,
                                       progress_);
        }
        const auto &ping = std::get<PingJobMessage>(job);
        setLookups(ping.retrieveMac, ping.retrieveHostName, ping.timeoutMs);
        return engines_.startPingHost(
            ping.host, ping.firstLine,
            [this](const std::exception_ptr &failure) { pingEnded_ = endOf(failure); });
    }

    void setLookups(bool retrieveMac, bool retrieveHostName, int timeoutMs)
    {
        engines_.setRetrieveMac(retrieveMac);
        engines_.setRetrieveHostName(retrieveHostName);
        engines_.setTimeout(timeoutMs);
    }

    static PingEndedMessage endOf(const std::exception_ptr &failure)
    {
        if (!failure)
            return {};
        try {
            std::rethrow_exception(failure);
        } catch (const IcmpSocketUnavailable &error) {
            return {.failed = true, .noSocket = true, .error = error.what()};
        } catch (const std::exception &error) {
            return {.failed = true, .noSocket = false, .error = error.what()};
        } catch (...) {
            return {.failed = true, .noSocket = false, .error = "unknown error"};
        }
    }

    // The progress first, then the changes: the progress is read after them, so the window
    // never sees a sweep's end before the counts that lead to it.
    bool writeWhatIsNew()
    {
        std::vector<handover::Change> changes = engines_.handOver().takeAll();
        std::string bytes;
        if (progress_) {
            ProgressMessage now = progress_->read();
            if (now != lastProgress_) {
                bytes += encodeFromProbe(now);
                lastProgress_ = std::move(now);
            }
        }
        for (handover::Change &change : changes)
            bytes += encodeFromProbe(FromProbe{std::move(change)});
        return bytes.empty() || writeWhole(output_, bytes);
    }

    bool write(const FromProbe &message) { return writeWhole(output_, encodeFromProbe(message)); }

    ProbeExit refuse(const std::string &reason, ProbeExit exit)
    {
        write(RefusedMessage{reason}); // a window that is gone reads no reason
        return exit;
    }

    using Clock = std::chrono::steady_clock;

    WindowInput &input_;
    int output_;
    std::optional<Clock::time_point> stoppedAt_;
    std::atomic<bool> workerDone_{false};
    std::shared_ptr<SweepProgress> progress_;
    ProgressMessage lastProgress_;
    std::optional<PingEndedMessage> pingEnded_; // written by the worker before workerDone_
    EngineRunner engines_;                      // last: its workers go first
};

} // namespace

ProbeExit serveProbeJob(int input, int output)
{
    WindowInput window(input);
    const std::optional<ToProbe> first = window.next();
    const Job *job = first && momentOf(*first) == Moment::First ? &std::get<Job>(*first) : nullptr;
    if (!job) {
        writeWhole(output,
                   encodeFromProbe(RefusedMessage{"the job is malformed, too large or missing"}));
        return ProbeExit::Refused;
    }
    // No thread runs yet: the threads of the job start without any capability.
    if (!holdJobSocketsThenDropCapabilities(*job)) {
        writeWhole(output, encodeFromProbe(RefusedMessage{"cannot give up its capabilities"}));
        return ProbeExit::CannotDropPrivileges;
    }
    return ProbeJobRun(window, output).run(*job);
}
