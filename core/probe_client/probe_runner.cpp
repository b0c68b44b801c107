#include "core/probe_client/probe_runner.h"

#include "core/probe/icmp_types.h"
#include "core/probe_client/probe_process.h"
#include "core/probe_link/wire.h"
#include "core/sweep/reply_handling.h"

#include <array>
#include <cstring>
#include <optional>
#include <system_error>
#include <type_traits>
#include <unordered_map>

namespace {

using namespace probe_link;

// How often the window's side looks whether the user stopped the sweep.
constexpr int StopLookedAtEveryMs = 20;

class ProbeConversation
{
public:
    explicit ProbeConversation(ProbeRun &run) : run_(run) {}

    void run()
    {
        ProbeProcess probe(run_.program);
        if (probe.error() != 0) {
            fail("Cannot start " + run_.program + ": " +
                 std::system_category().message(probe.error()));
            return;
        }
        bool stopSent = false;
        bool switchSent = false;
        bool ended = !probe.send(encodeJob(run_.job));
        std::array<char, 64 * 1024> buffer{};
        while (!ended && !failure_) {
            if (isSweep() && !stopSent && !run_.running.isRaisedFor(run_.token)) {
                probe.send(encodeStop()); // a probe that is gone ends the stream anyway
                stopSent = true;
            }
            if (!switchSent && run_.switchToParallel &&
                run_.switchToParallel->load(std::memory_order_acquire)) {
                probe.send(encodeSwitchToParallel());
                switchSent = true;
            }
            if (!probe.waitReadable(StopLookedAtEveryMs))
                continue;
            const ssize_t got = probe.receive(buffer.data(), buffer.size());
            if (got == 0)
                ended = true;
            else if (got > 0)
                take(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        }
        if (failure_) {
            probe.kill();
            probe.waitForEnd();
            fail(*failure_);
            return;
        }
        const std::string how = probe.waitForEnd();
        if (!done_)
            fail(refusal_ ? "The probe program refused the job: " + *refusal_
                          : "The probe program ended before its job was done" +
                                (how.empty() ? std::string() : ": " + how));
    }

private:
    bool isSweep() const { return std::holds_alternative<SweepJobMessage>(run_.job); }

    void take(std::string_view bytes)
    {
        reader_.feed(bytes);
        while (!failure_ && !done_) {
            std::optional<wire::Frame> frame = reader_.next();
            if (!frame)
                break;
            std::optional<FromProbe> message = decodeFromProbe(*frame);
            if (!message) {
                failure_ = "The probe program sent what no probe sends";
                break;
            }
            std::visit([this](auto &item) { apply(item); }, *message);
        }
        if (reader_.broken())
            failure_ = "The probe program sent what no probe sends";
    }

    void apply(handover::Change &change)
    {
        if (auto *row = std::get_if<handover::RowAdded>(&change)) {
            const std::uint64_t ours = run_.queue.newRowId();
            rows_[row->row] = ours;
            row->row = ours;
        } else if (auto *cell = std::get_if<handover::CellSet>(&change)) {
            if (!toOurRow(cell->row))
                return;
        } else if (auto *from = std::get_if<handover::NameFrom>(&change)) {
            if (!toOurRow(from->row))
                return;
        } else if (auto *marked = std::get_if<handover::RowMarked>(&change)) {
            if (!toOurRow(marked->row))
                return;
        } else if (std::holds_alternative<handover::SweepEnded>(change)) {
            // The probe's worker ended: this side ends the sweep as its own worker would.
            if (!isSweep() || !run_.running.lowerIfStill(run_.token))
                return;
        }
        run_.queue.push(std::move(change));
    }

    // A change to a row the probe added before now names the window's row of it.
    bool toOurRow(std::uint64_t &row)
    {
        const auto ours = rows_.find(row);
        if (ours == rows_.end()) {
            failure_ = "The probe program sent what no probe sends";
            return false;
        }
        row = ours->second;
        return true;
    }

    void apply(const ProgressMessage &now)
    {
        if (now.sent < seen_.sent || now.done < seen_.done || now.answered < seen_.answered ||
            now.errors < seen_.errors || now.answeredOnlyArp < seen_.answeredOnlyArp ||
            now.conflicts < seen_.conflicts) {
            failure_ = "The probe program sent what no probe sends";
            return;
        }
        SweepProgress *progress = run_.progress;
        if (progress) {
            if (now.started && !seen_.started)
                progress->begin();
            if (now.addressesPerSecond != seen_.addressesPerSecond ||
                now.timeoutSeconds != seen_.timeoutSeconds)
                progress->setPace(now.addressesPerSecond, now.timeoutSeconds);
            // What is new, each count in one step, however large: the errors and the answers
            // before the addresses they belong to, as a worker counts them.
            if (now.sent > seen_.sent)
                progress->echoSent(now.sent - seen_.sent);
            progress->addressFailed(now.firstError, now.errors - seen_.errors);
            progress->addressAnsweredOnlyArp(now.answeredOnlyArp - seen_.answeredOnlyArp);
            progress->addressConflict(now.conflicts - seen_.conflicts);
            if (now.mostAddressesOfOneCard > seen_.mostAddressesOfOneCard)
                progress->cardAnsweredFor(now.mostAddressesOfOneCard);
            if (now.done > seen_.done)
                progress->addressesDone(now.done - seen_.done, now.answered - seen_.answered);
            if (!now.cannotSend.empty() && seen_.cannotSend.empty())
                progress->cannotSend(now.cannotSend, now.noSocket);
            if (now.finished && !seen_.finished)
                progress->finish();
        }
        seen_ = now;
    }

    void apply(const PingEndedMessage &ended)
    {
        if (!run_.pingEnded || pingEndedCalled_)
            return;
        pingEndedCalled_ = true;
        std::exception_ptr failure;
        if (ended.failed)
            failure = ended.noSocket ? std::make_exception_ptr(IcmpSocketUnavailable(ended.error))
                                     : std::make_exception_ptr(IcmpError(ended.error));
        run_.pingEnded(failure);
    }

    void apply(const RefusedMessage &refused) { refusal_ = refused.reason; }

    void apply(const DoneMessage &) { done_ = true; }

    // The job's one error line: the log says it, and the sweep or the echo ends with it.
    void fail(const std::string &what)
    {
        const std::string line = errorLine(what);
        if (isSweep()) {
            run_.queue.push(handover::LogLine{line});
            if (run_.progress) {
                run_.progress->cannotSend(line);
                run_.progress->finish();
            }
            // The probe failed: before any echo it could send none, after that it broke.
            if (run_.running.lowerIfStill(run_.token))
                run_.queue.push(handover::SweepEnded{seen_.sent == 0
                                                         ? handover::SweepEnd::CouldNotSend
                                                         : handover::SweepEnd::SocketBroke});
        } else if (run_.pingEnded && !pingEndedCalled_) {
            pingEndedCalled_ = true;
            run_.pingEnded(std::make_exception_ptr(IcmpError(what)));
        }
    }

    ProbeRun &run_;
    wire::FrameReader reader_{LargestReportFrame};
    std::unordered_map<std::uint64_t, std::uint64_t> rows_; // the probe's row ids to ours
    ProgressMessage seen_;
    std::optional<std::string> failure_;
    std::optional<std::string> refusal_;
    bool done_ = false;
    bool pingEndedCalled_ = false;
};

} // namespace

void runInProbe(ProbeRun run)
{
    ProbeConversation(run).run();
}
