#pragma once

#include "core/probe_link/wire.h"
#include "core/range/address_range.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/sweep_progress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>

// What the window and the probe program say to each other, on top of the framing of
// wire.h. The window writes one job and then perhaps Stop, or, for a sequential sweep, the
// switch to the parallel engine; the probe answers with what its workers hand over, its
// progress, at the end of a Ping Host how it ended, and at last Done, or Refused instead of
// what it would not or could not do. MessageKinds in probe_messages.cpp is the one list of
// the kinds, with who sends each and when it may come; each kind's fields are described once,
// for the writer and the reader alike. Every frame carries Version, and both readers (the
// probe's of the window, the window's of the probe) refuse a frame of another version, of an
// unknown kind or of the other direction, and a field out of its range.
namespace probe_link {

// Raised whenever a message changes in a way the other side cannot read. Both sides come
// from one build, so a frame of another version means something else wrote it.
inline constexpr std::uint8_t Version = 2;

// The longest host the window lets a user type for "Ping Host", in bytes: its box takes 255
// UTF-16 code units, each of which is at most three bytes of UTF-8.
inline constexpr std::size_t LongestHost = 3 * 255;
// A job is small (a Ping Host job carries the host twice, in its log line too); what comes
// back carries at most a log line or a name per frame.
inline constexpr std::size_t LargestJobFrame = 2048;
inline constexpr std::size_t LargestReportFrame = 64 * 1024;

// When a message may come in the conversation of one job.
enum class Moment
{
    First,     // the window's first message, and no other: the job
    AfterJob,  // from the window, once the job is there
    BeforeEnd, // from the probe, before Done
    Last,      // from the probe, its last message (Done, or Refused)
};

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

// The sweep under way ends after the echo under way (see SweepSession::stop).
struct StopMessage
{
    bool operator==(const StopMessage &) const = default;
};
// A sequential sweep goes on with the parallel engine from its next address.
struct SwitchToParallelMessage
{
    bool operator==(const SwitchToParallelMessage &) const = default;
};

// What the probe reads: a job first, then Stop or the switch.
using ToProbe = std::variant<Job, StopMessage, SwitchToParallelMessage>;

std::string encodeToProbe(const ToProbe &message);
std::string encodeJob(const Job &job);
std::string encodeStop();
std::string encodeSwitchToParallel();
// Nothing when the frame is no message the window writes.
std::optional<ToProbe> decodeToProbe(const wire::Frame &frame);
// When the message may come: First for a job, AfterJob for the others.
Moment momentOf(const ToProbe &message);

// Probe to window ---------------------------------------------------------------------------

// The counts of the probe's progress so far; the window adds what is new to its own.
using ProgressMessage = ProgressCounts;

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
// Nothing when the frame is no message the probe writes.
std::optional<FromProbe> decodeFromProbe(const wire::Frame &frame);

// Both directions -----------------------------------------------------------------------------

enum class Direction
{
    WindowToProbe,
    ProbeToWindow,
};

// One kind of message: its type, who sends it and when.
template <class M, Direction D, Moment W> struct MessageKind
{
    using Message = M;
    static constexpr Direction direction = D;
    static constexpr Moment moment = W;
};

// Every message the window and the probe exchange, in one list. A frame's kind byte is the
// kind's place in the list, counted from 1.
using MessageKinds =
    std::tuple<MessageKind<SweepJobMessage, Direction::WindowToProbe, Moment::First>,
               MessageKind<PingJobMessage, Direction::WindowToProbe, Moment::First>,
               MessageKind<StopMessage, Direction::WindowToProbe, Moment::AfterJob>,
               MessageKind<SwitchToParallelMessage, Direction::WindowToProbe, Moment::AfterJob>,
               MessageKind<handover::LogLine, Direction::ProbeToWindow, Moment::BeforeEnd>,
               MessageKind<handover::RowAdded, Direction::ProbeToWindow, Moment::BeforeEnd>,
               MessageKind<handover::CellSet, Direction::ProbeToWindow, Moment::BeforeEnd>,
               MessageKind<handover::NameFrom, Direction::ProbeToWindow, Moment::BeforeEnd>,
               MessageKind<handover::RowMarked, Direction::ProbeToWindow, Moment::BeforeEnd>,
               MessageKind<handover::SweepEnded, Direction::ProbeToWindow, Moment::BeforeEnd>,
               MessageKind<ProgressMessage, Direction::ProbeToWindow, Moment::BeforeEnd>,
               // A Ping Host job's only, before its Done.
               MessageKind<PingEndedMessage, Direction::ProbeToWindow, Moment::BeforeEnd>,
               MessageKind<RefusedMessage, Direction::ProbeToWindow, Moment::Last>,
               MessageKind<DoneMessage, Direction::ProbeToWindow, Moment::Last>>;

// The kind byte of a message type.
template <class M, std::size_t I = 0> constexpr std::uint8_t kindOf()
{
    static_assert(I < std::tuple_size_v<MessageKinds>, "every message has its kind in the list");
    if constexpr (std::is_same_v<typename std::tuple_element_t<I, MessageKinds>::Message, M>)
        return static_cast<std::uint8_t>(I + 1);
    else
        return kindOf<M, I + 1>();
}

} // namespace probe_link
