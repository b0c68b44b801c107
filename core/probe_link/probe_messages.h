#pragma once

#include "core/range/address_range.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/sweep_progress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// What the window and the probe program say to each other, on top of the framing of
// wire.h. The window writes one job and, for a sweep, perhaps Stop; the probe answers with
// what its workers hand over, its progress, and at last Done. Both sides refuse a frame of
// another version, an unknown kind or a field out of its range.
namespace probe_link {

// Raised whenever a message changes in a way the other side cannot read.
inline constexpr std::uint32_t Version = 2;

// The longest host the window lets a user type for "Ping Host", in bytes: its box takes 255
// UTF-16 code units, each of which is at most three bytes of UTF-8.
inline constexpr std::size_t LongestHost = 3 * 255;
// A job is small (a Ping Host job carries the host twice, in its log line too); what comes
// back carries at most a log line or a name per frame.
inline constexpr std::size_t LargestJobFrame = 2048;
inline constexpr std::size_t LargestReportFrame = 64 * 1024;

// Window to probe --------------------------------------------------------------------------

enum class JobEngine : std::uint8_t
{
    Sequential = 0,
    Parallel = 1,
};

struct SweepJobMessage
{
    AddressRange range;
    JobEngine engine = JobEngine::Sequential;
    std::int32_t timeoutMs = 1000;
    bool retrieveMac = true;
    bool retrieveHostName = true;
    bool showArpOnly = false;
    // The pace of a parallel sweep when slower than the engine's own (tests slow it down); the
    // probe never sends faster than the engine's own, whatever this says.
    std::optional<double> pace;

    bool operator==(const SweepJobMessage &) const = default;
};

struct PingJobMessage
{
    std::string host;
    std::string firstLine; // the log's line before the echo
    std::int32_t timeoutMs = 1000;
    bool retrieveMac = true;
    bool retrieveHostName = true;

    bool operator==(const PingJobMessage &) const = default;
};

using Job = std::variant<SweepJobMessage, PingJobMessage>;

std::string encodeJob(const Job &job);
std::string encodeStop();
// A sequential sweep goes on with the parallel engine from its next address.
std::string encodeSwitchToParallel();

// What the probe reads: a job, or Stop; nothing when the frame is no valid message.
struct StopMessage
{
    bool operator==(const StopMessage &) const = default;
};
struct SwitchToParallelMessage
{
    bool operator==(const SwitchToParallelMessage &) const = default;
};
using ToProbe = std::variant<Job, StopMessage, SwitchToParallelMessage>;
std::optional<ToProbe> decodeToProbe(std::uint8_t kind, const std::string &fields);

// Probe to window ---------------------------------------------------------------------------

// The counts of the probe's progress so far; the window adds what is new to its own.
struct ProgressMessage
{
    bool started = false;
    bool finished = false;
    std::uint64_t sent = 0;
    std::uint64_t done = 0;
    std::uint64_t answered = 0;
    std::uint64_t errors = 0;
    std::uint64_t answeredOnlyArp = 0;
    std::uint64_t conflicts = 0;
    std::uint64_t mostAddressesOfOneCard = 0;
    std::string firstError;
    std::string cannotSend;
    std::optional<NoSocketReason> noSocket; // only beside cannotSend
    double addressesPerSecond = 0;
    double timeoutSeconds = 0;

    static ProgressMessage of(const SweepProgress::Reading &reading);
    bool operator==(const ProgressMessage &) const = default;
};

// The end of "Ping Host": the error that ended it, if any.
struct PingEndedMessage
{
    bool failed = false;
    bool noSocket = false; // no ICMP socket could be opened at all
    std::string error;

    bool operator==(const PingEndedMessage &) const = default;
};

// The probe refused its job, or could not do it at all, for the reason given.
struct RefusedMessage
{
    std::string reason;

    bool operator==(const RefusedMessage &) const = default;
};

// The probe's worker has returned and everything it handed over has been written.
struct DoneMessage
{
    bool operator==(const DoneMessage &) const = default;
};

using FromProbe =
    std::variant<handover::Change, ProgressMessage, PingEndedMessage, RefusedMessage, DoneMessage>;

std::string encodeFromProbe(const FromProbe &message);
std::optional<FromProbe> decodeFromProbe(std::uint8_t kind, const std::string &fields);

} // namespace probe_link
