#include "core/status/sweep_status.h"

#include "core/status/stopped_sweep.h"
#include "core/sweep/reply_handling.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace {

std::string answeredText(std::uint64_t answered)
{
    return countText(answered) + " answered";
}

std::string errorsText(std::uint64_t errors, const std::string &firstError)
{
    return countText(errors) + (errors == 1 ? " error: " : " errors: ") + errorReason(firstError);
}

// Rounds a positive number of units to a whole count of at least 1, within 64 bits.
std::uint64_t wholeUnits(double units)
{
    constexpr double Largest = 1e18;
    return static_cast<std::uint64_t>(std::max(1.0, std::min(std::round(units), Largest)));
}

std::string unitsText(const char *prefix, std::uint64_t units, const char *unit)
{
    return prefix + countText(units) + unit + " left";
}

const std::string ParallelHintStart = "Options \u203a Parallel Sweep: ";

std::string socketName(SocketKind kind)
{
    switch (kind) {
    case SocketKind::PingSocket:
        return "ICMP ping socket";
    case SocketKind::RawSocket:
        return "raw ICMP socket";
    case SocketKind::Automatic:
        break;
    }
    return "ICMP socket";
}

} // namespace

std::string totalText(std::optional<std::uint64_t> total)
{
    if (total)
        return countText(*total);
    // The largest 64-bit count is 18,446,744,073,709,551,615; the range holds more.
    return "more than " +
           std::to_string(std::numeric_limits<std::uint64_t>::max() / 1'000'000'000'000'000'000u) +
           " quintillion";
}

bool sentItsEchoes(const SweepProgress::Reading &reading, handover::SweepEnd how)
{
    return how == handover::SweepEnd::WentThrough && reading.errors < reading.done;
}

std::string percentText(std::uint64_t done, std::optional<std::uint64_t> total)
{
    std::uint64_t percent = 0;
    if (total && *total > 0) {
        // In floating point: done * 100 overflows 64 bits for the largest ranges.
        percent = static_cast<std::uint64_t>(static_cast<double>(done) * 100.0 /
                                             static_cast<double>(*total));
        if (done < *total)
            percent = std::min<std::uint64_t>(percent, 99);
        else
            percent = 100;
    }
    return std::to_string(percent) + " %";
}

std::string elapsedText(double seconds)
{
    seconds = std::max(0.0, seconds);
    if (seconds < 59.95) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        return text;
    }
    const std::uint64_t whole = wholeUnits(seconds);
    if (whole < 3600)
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    return countText(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

std::string timeLeftText(double seconds, bool atLeast)
{
    constexpr double Minute = 60, Hour = 60 * Minute, Day = 24 * Hour, Year = 365.25 * Day;
    const char *prefix = atLeast ? "more than " : "about ";
    seconds = std::max(0.0, seconds);
    if (seconds < 90)
        return unitsText(prefix, wholeUnits(std::ceil(seconds)), " s");
    if (seconds < 90 * Minute)
        return unitsText(prefix, wholeUnits(seconds / Minute), " min");
    if (seconds < 48 * Hour)
        return unitsText(prefix, wholeUnits(seconds / Hour), " h");
    if (seconds < 2 * Year)
        return unitsText(prefix, wholeUnits(seconds / Day), " days");
    return unitsText(prefix, wholeUnits(seconds / Year), " years");
}

std::string errorReason(const std::string &logLine)
{
    std::string reason = logLine;
    const auto colon = reason.rfind(": ");
    if (colon != std::string::npos)
        reason = reason.substr(colon + 2);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

std::string permissionFixCommand(const std::optional<NoSocketReason> &noSocket,
                                 const std::string &programPath)
{
    const bool refused = noSocket && (noSocket->error == EPERM || noSocket->error == EACCES);
    if (!refused || programPath.empty())
        return {};
    // Quoted for the shell when the path holds anything but the plainest characters.
    const bool plain =
        programPath.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      "0123456789/._-+") == std::string::npos;
    std::string path = programPath;
    if (!plain) {
        path = "'";
        for (const char c : programPath)
            path += c == '\'' ? std::string("'\\''") : std::string(1, c);
        path += "'";
    }
    return "sudo setcap cap_net_raw+ep " + path;
}

std::string permissionAdvice(const std::optional<NoSocketReason> &noSocket,
                             const std::optional<std::string> &probe,
                             const std::string &installedProbe)
{
    if (probe) {
        const std::string fix = permissionFixCommand(noSocket, *probe);
        return fix.empty() ? fix : "To allow it: " + fix;
    }
    if (permissionFixCommand(noSocket, installedProbe).empty())
        return {};
    return "The probe program that may hold this permission, " + installedProbe +
           ", is missing: reinstalling the quillet package brings it back.";
}

namespace {

std::string whyNotAskedByArp(NoArpReason why)
{
    return why == NoArpReason::ProbeMissing ? "the probe program is missing"
                                            : "the probe program lacks its capability";
}

} // namespace

std::string notLookedForText(NoArpReason why)
{
    return "Hosts that ignore ping and address conflicts were not looked for: " +
           whyNotAskedByArp(why);
}

std::string notCheckedAgainText(NoArpReason why)
{
    return "Hosts that ignore ping that this computer knew already were not checked again: " +
           whyNotAskedByArp(why);
}

std::string notLookedForAdvice(const std::optional<std::string> &probe,
                               const std::string &installedProbe)
{
    // A packet socket on the link is refused as a raw ICMP socket is.
    return permissionAdvice(NoSocketReason{SocketKind::RawSocket, EPERM}, probe, installedProbe);
}

std::string couldNotStartText(const std::string &logLine,
                              const std::optional<NoSocketReason> &noSocket)
{
    if (noSocket) {
        // What the log's "Cannot open an ICMP socket: Operation not permitted" says in a few
        // words, which fit a narrow window.
        return "Could not sweep: no " + socketName(noSocket->socket) + " (" +
               std::system_category().message(noSocket->error) + ")";
    }
    const std::string prefix = ErrorLinePrefix;
    std::string reason = logLine.rfind(prefix, 0) == 0 ? logLine.substr(prefix.size()) : logLine;
    // The advice follows a " (" or a "; ".
    reason = reason.substr(0, std::min(reason.find(" ("), reason.find("; ")));
    return "Could not sweep: " + reason;
}

SweepStatus::SweepStatus(std::optional<std::uint64_t> total) : total_(total) {}

bool SweepStatus::isParallelHint(const StatusPart &part)
{
    return part.text.rfind(ParallelHintStart, 0) == 0;
}

void SweepStatus::setParallelPace(double addressesPerSecond, double timeoutSeconds)
{
    parallelPace_ = addressesPerSecond;
    parallelTimeoutSeconds_ = timeoutSeconds;
}

StatusLine SweepStatus::running(const SweepProgress::Reading &reading)
{
    if (measuredFrom_)
        estimator_.observe(reading.done, reading.lastDoneAt);
    else if (reading.now >= EstimateFrom) {
        measuredFrom_ = reading.done;
        estimator_.measureFrom(reading.done, reading.lastDoneAt);
    }
    // Narrower than the whole line, the share goes first, then the hosts up and the count:
    // during a long sweep of one address at a time the hint saves the user most. The time left
    // always stays.
    StatusLine line;
    line.parts = {{countText(reading.done) + " of " + totalText(total_), StatusPart::Third},
                  {percentText(reading.done, total_), StatusPart::First},
                  {countText(reading.answered) + " up", StatusPart::Second}};
    // Beyond 64 bits the addresses left are at least those up to the largest count.
    const std::uint64_t notDone =
        (total_ ? *total_ : std::numeric_limits<std::uint64_t>::max()) - reading.done;
    const bool estimateStands =
        measuredFrom_ && reading.done - *measuredFrom_ >= EstimateLeastAddresses;
    const auto parallelSeconds = [&](double pace, double timeoutSeconds) {
        return static_cast<double>(notDone) / pace + timeoutSeconds;
    };
    if (reading.addressesPerSecond > 0)
        line.parts.push_back({timeLeftText(
            parallelSeconds(reading.addressesPerSecond, reading.timeoutSeconds), !total_)});
    else if (const auto left = estimator_.secondsLeft(static_cast<double>(notDone), reading.now);
             left && estimateStands) {
        line.parts.push_back({timeLeftText(*left, !total_)});
        if (parallelPace_ > 0 && *left > ParallelHintAbove) {
            // "about 15 s left" as the parallel line would say it, without its "left".
            std::string hint =
                timeLeftText(parallelSeconds(parallelPace_, parallelTimeoutSeconds_), !total_);
            hint.resize(hint.size() - std::string(" left").size());
            line.parts.push_back({ParallelHintStart + hint, StatusPart::Fourth});
        }
    }
    return line;
}

StatusLine SweepStatus::ended(const SweepProgress::Reading &reading, handover::SweepEnd how) const
{
    StatusLine line;
    // A worker that could send nothing, with the line it logged, tells why.
    if (how != handover::SweepEnd::WentThrough && !reading.cannotSend.empty() &&
        reading.done == 0) {
        line.parts = {{couldNotStartText(reading.cannotSend, reading.noSocket)}};
        line.details = reading.cannotSend;
        return line;
    }
    line.parts = {{countText(reading.done) +
                       (reading.done == 1 ? " address in " : " addresses in ") +
                       elapsedText(std::chrono::duration<double>(reading.lastDoneAt).count()),
                   StatusPart::Second},
                  {answeredText(reading.answered)}};
    // What ARP told beside the echoes, said even when the table does not list those hosts, so
    // that a user learns that Options can.
    if (reading.answeredOnlyArp > 0)
        line.parts.push_back(
            {countText(reading.answeredOnlyArp) + " more answer only ARP", StatusPart::Third});
    if (reading.conflicts > 0)
        line.parts.push_back(
            {countText(reading.conflicts) +
                 (reading.conflicts == 1 ? " address conflict" : " address conflicts"),
             StatusPart::Third});
    if (reading.mostAddressesOfOneCard >= OneCardForManyFrom)
        line.parts.push_back(
            {"one card answers for " + countText(reading.mostAddressesOfOneCard) + " addresses",
             StatusPart::Third});
    // Narrower than the whole summary, the count and time go before what changed and why.
    if (reading.errors > 0) {
        line.parts.push_back({errorsText(reading.errors, reading.firstError), StatusPart::Fourth});
        line.details = reading.firstError;
    }
    return line;
}

std::string SweepStatus::stopping(const SweepProgress::Reading &reading, std::int32_t timeoutMs)
{
    const std::uint64_t inFlight = reading.sent > reading.done ? reading.sent - reading.done : 0;
    // The last echo sent is the last to time out.
    SweepProgress::Reading lastSent = reading;
    lastSent.lastDoneAt = reading.lastSentAt;
    return "Stopping: " + countText(inFlight) +
           (inFlight == 1 ? " echo already sent finishes within "
                          : " echoes already sent finish within ") +
           countText(secondsUntilStoppedEchoEnds(lastSent, timeoutMs)) + " s";
}

std::string SweepStatus::stopped(const SweepProgress::Reading &reading) const
{
    return StatusLine{{{"Stopped after " + countText(reading.done) + " of " + totalText(total_)},
                       {answeredText(reading.answered)}},
                      {}}
        .whole();
}
