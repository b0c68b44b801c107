#pragma once

#include "core/probe/privileges.h"
#include "core/status/count_text.h"
#include "core/status/status_parts.h"
#include "core/status/time_left.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/sweep_progress.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The one-line texts that tell the user how far a sweep is, built from the worker's readings:
//   "130 of 254 · 51 % · 2 up · about 25 s left"
//   "254 addresses in 50.9 s · 2 answered"
//   "3 addresses in 0.1 s · 0 answered · 3 errors: Network is unreachable"
//   "254 addresses in 1.1 s · 20 answered · 3 more answer only ARP · 1 address conflict"
//   "Stopping: 812 echoes already sent finish within 2 s"
//   "Stopped after 130 of 254 · 2 answered"
//   "Could not sweep: no ICMP socket (Operation not permitted)"
// A range may hold more addresses than 64 bits count; its total then reads
// "more than 18 quintillion".
class SweepStatus
{
public:
    // total: the addresses of the range, nothing when they do not fit in 64 bits.
    explicit SweepStatus(std::optional<std::uint64_t> total);

    // The estimate of the time left measures from the first reading after the sweep's first
    // second, when the start's own costs (first neighbour and name look-ups, the resolver
    // waking up) are behind it, and is told once it stands on a few addresses from there.
    static constexpr std::chrono::seconds EstimateFrom{1};
    static constexpr std::uint64_t EstimateLeastAddresses = 3;

    // A sweep of one address at a time that still needs more than this tells how long a
    // parallel sweep of the same range would take.
    static constexpr double ParallelHintAbove = 30;

    // One card that answered ARP for at least this many addresses answers for others (proxy
    // ARP): the summary says so, since every one of them would have a row.
    static constexpr std::uint64_t OneCardForManyFrom = 64;

    // For a sweep of one address at a time: the pace a parallel sweep of the range would
    // keep, and its time-out, from which the hint estimates as the parallel line would. A
    // pace of 0 takes the hint away.
    void setParallelPace(double addressesPerSecond, double timeoutSeconds);

    // The running line's last part, "Options › Parallel Sweep: about 3 s", when it has one.
    static bool isParallelHint(const StatusPart &part);

    // While the sweep runs; every reading also feeds the estimate of the time left.
    StatusLine running(const SweepProgress::Reading &reading);
    // After the worker ended by itself, as how says: it went through the whole range, or gave
    // up since it could send nothing; the tooltip's details give the log's line of the first
    // error.
    StatusLine ended(const SweepProgress::Reading &reading, handover::SweepEnd how) const;
    // After Stop, while the echoes already sent are still out, at most timeoutMs each.
    static std::string stopping(const SweepProgress::Reading &reading, std::int32_t timeoutMs);
    // After Stop, once the worker has returned.
    std::string stopped(const SweepProgress::Reading &reading) const;

private:
    std::optional<std::uint64_t> total_;
    TimeLeftEstimator estimator_;
    std::optional<std::uint64_t> measuredFrom_; // the addresses done when measuring began
    double parallelPace_ = 0;                   // 0: no hint
    double parallelTimeoutSeconds_ = 0;
};

// Whether a sweep that ended as how says sent its echoes: not when it could send none at all,
// when its socket broke on the way, or when every address ended in an error (no route, no
// permission). Only one that did says which hosts are new or gone since the last.
bool sentItsEchoes(const SweepProgress::Reading &reading, handover::SweepEnd how);

// A range's size: the count, or "more than 18 quintillion" when it does not fit.
std::string totalText(std::optional<std::uint64_t> total);
// Whole percent done, never 100 before the end: "51 %".
std::string percentText(std::uint64_t done, std::optional<std::uint64_t> total);
// A time that passed: "0.4 s", "50.9 s", "2 min 5 s", "3 h 12 min".
std::string elapsedText(double seconds);
// A time still to come, rounded as an estimate deserves: "about 25 s left",
// "about 4 min left", "about 3 h left", "about 12 days left", "about 9,000 years left";
// "more than ..." in place of "about" for a lower bound.
std::string timeLeftText(double seconds, bool atLeast = false);
// An error's reason from the log's line, its last clause: "Network is unreachable".
std::string errorReason(const std::string &logLine);
// The command that lets the program at programPath open raw ICMP sockets, when no socket
// opened since it was not allowed to; empty otherwise.
std::string permissionFixCommand(const std::optional<NoSocketReason> &noSocket,
                                 const std::string &programPath);
// What to do when no socket opened since it was not allowed to, for the status line's tooltip:
// the command that lets the probe program at probe send (only the probe may hold the
// capability, never the window), or, with no probe program there, that it is missing from
// where the package puts it (installedProbe) and that reinstalling the package brings it back.
// Empty for any other reason.
std::string permissionAdvice(const std::optional<NoSocketReason> &noSocket,
                             const std::optional<std::string> &probe,
                             const std::string &installedProbe);
// That a sweep did not look for the hosts that answer only ARP, nor for address conflicts,
// and why, for the log and the status line: "Hosts that ignore ping and address conflicts
// were not looked for: the probe program is missing".
std::string notLookedForText(NoArpReason why);
// The same for a sweep of one address at a time, which the kernel's own requests still show
// the hosts it did not know before: "Hosts that ignore ping that this computer knew already
// were not checked again: the probe program is missing".
std::string notCheckedAgainText(NoArpReason why);
// What to do about it, for the status line's tooltip: the same advice as for a socket that
// the system refused to open.
std::string notLookedForAdvice(const std::optional<std::string> &probe,
                               const std::string &installedProbe);
// That a sweep ended before its first echo, and why in a few words: the socket that did not
// open and the system's reason, or else the log's line's first clause, without the
// "ICMP: Error: " and the advice.
std::string couldNotStartText(const std::string &logLine,
                              const std::optional<NoSocketReason> &noSocket = std::nullopt);
