#include "core/probe_link/probe_messages.h"

#include "core/probe_link/wire.h"

#include <cmath>
#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace probe_link {

namespace {

constexpr std::size_t KindCount = std::tuple_size_v<MessageKinds>;

template <class M> constexpr Moment momentOfKind()
{
    return std::tuple_element_t<kindOf<M>() - 1, MessageKinds>::moment;
}

// The fields of each message, described once: Io is a FieldsWriter or a FieldsReader, and M
// the message, const for the writer.
template <class M, class Plain>
concept Of = std::same_as<std::remove_const_t<M>, Plain>;

template <class Io, Of<SweepJobMessage> M> void fields(Io &io, M &job)
{
    for (auto &octet : job.range.firstOctets)
        io(octet);
    for (auto &octet : job.range.lastOctets)
        io(octet);
    io.choice(job.engine, JobEngine::Sequential, JobEngine::Parallel);
    io(job.timeoutMs);
    io(job.retrieveMac);
    io(job.retrieveHostName);
    io(job.showArpOnly);
    io(job.pace);
}

template <class Io, Of<PingJobMessage> M> void fields(Io &io, M &job)
{
    io(job.host);
    io(job.firstLine);
    io(job.timeoutMs);
    io(job.retrieveMac);
    io(job.retrieveHostName);
}

template <class Io, class M>
requires Of<M, StopMessage> || Of<M, SwitchToParallelMessage> || Of<M, DoneMessage>
void fields(Io &, M &) {}

template <class Io, Of<handover::LogLine> M> void fields(Io &io, M &line)
{
    io(line.text);
}

template <class Io, Of<handover::RowAdded> M> void fields(Io &io, M &row)
{
    io(row.row);
    io(row.caption);
    io(row.roundTripMs);
}

template <class Io, Of<handover::CellSet> M> void fields(Io &io, M &cell)
{
    io(cell.row);
    io.choice(cell.cell, handover::Cell::MacAddress, handover::Cell::HostName);
    io(cell.text);
}

template <class Io, Of<handover::NameFrom> M> void fields(Io &io, M &from)
{
    io(from.row);
    io.choice(from.source, NameSource::Resolver, NameSource::Llmnr);
}

template <class Io, Of<handover::RowMarked> M> void fields(Io &io, M &marked)
{
    io(marked.row);
    io.choice(marked.mark, handover::RowMark::AnswersOnlyArp, handover::RowMark::AddressConflict);
    io(marked.detail);
}

template <class Io, Of<handover::SweepEnded> M> void fields(Io &io, M &ended)
{
    io.choice(ended.how, handover::SweepEnd::WentThrough, handover::SweepEnd::SocketBroke);
}

template <class Io, Of<ProgressMessage> M> void fields(Io &io, M &progress)
{
    io(progress.started);
    io(progress.finished);
    io(progress.sent);
    io(progress.done);
    io(progress.answered);
    io(progress.errors);
    io(progress.answeredOnlyArp);
    io(progress.conflicts);
    io(progress.mostAddressesOfOneCard);
    io(progress.firstError);
    io(progress.cannotSend);
    io(progress.noSocket);
    io(progress.addressesPerSecond);
    io(progress.timeoutSeconds);
}

template <class Io, Of<PingEndedMessage> M> void fields(Io &io, M &ended)
{
    io(ended.failed);
    io(ended.noSocket);
    io(ended.error);
}

template <class Io, Of<RefusedMessage> M> void fields(Io &io, M &refused)
{
    io(refused.reason);
}

// What a reader checks beyond each field's own range: how the fields of a message go
// together. Whatever passes is a message its writer could have written.
template <class M> bool holdsTogether(const M &)
{
    return true;
}

bool holdsTogether(const SweepJobMessage &job)
{
    // The same range the address boxes accept: every octet from 0 to 255, its start at most
    // its end. A number above 255 would make a host name of the address, for the resolver.
    for (std::size_t i = 0; i < 4; ++i)
        if (job.range.firstOctets[i] < 0 || job.range.firstOctets[i] > job.range.lastOctets[i] ||
            job.range.lastOctets[i] > 255)
            return false;
    return !job.pace || (std::isfinite(*job.pace) && *job.pace > 0);
}

bool holdsTogether(const PingJobMessage &job)
{
    return job.host.size() <= LongestHost && job.host.find('\0') == std::string::npos;
}

bool holdsTogether(const ProgressMessage &progress)
{
    // A socket kind the probe may ask for, and a system error number (errno) that could be
    // one, told only beside the line that says it.
    if (progress.noSocket && (progress.noSocket->error <= 0 || progress.noSocket->error >= 4096 ||
                              progress.cannotSend.empty()))
        return false;
    return progress.answered <= progress.done && progress.errors <= progress.done &&
           std::isfinite(progress.addressesPerSecond) && progress.addressesPerSecond >= 0 &&
           std::isfinite(progress.timeoutSeconds) && progress.timeoutSeconds >= 0;
}

// Writes the fields of one message into its frame.
class FieldsWriter
{
public:
    explicit FieldsWriter(wire::FrameWriter &frame) : frame_(frame) {}

    void operator()(bool value) { frame_.u8(value ? 1 : 0); }
    void operator()(std::int32_t value) { frame_.i32(value); }
    void operator()(std::uint32_t value) { frame_.u32(value); }
    void operator()(std::uint64_t value) { frame_.u64(value); }
    void operator()(double value) { frame_.f64(value); }
    void operator()(const std::string &value) { frame_.text(value); }
    // A number that may be missing: a flag, then the number only where there is one.
    template <class Number>
    requires std::is_arithmetic_v<Number>
    void operator()(const std::optional<Number> &value)
    {
        (*this)(value.has_value());
        if (value)
            (*this)(*value);
    }
    void operator()(const std::optional<NoSocketReason> &reason)
    {
        (*this)(reason.has_value());
        if (!reason)
            return;
        choice(reason->socket, SocketKind::Automatic, SocketKind::RawSocket);
        (*this)(static_cast<std::int32_t>(reason->error));
    }
    template <class Enum> void choice(Enum value, Enum, Enum)
    {
        frame_.u8(static_cast<std::uint8_t>(value));
    }

private:
    wire::FrameWriter &frame_;
};

// Reads the fields of one message from its frame, each checked against its own range; after
// the first that fails, ok() stays false.
class FieldsReader
{
public:
    explicit FieldsReader(std::string_view fields) : in_(fields) {}

    void operator()(bool &value)
    {
        const std::uint8_t byte = in_.u8();
        ok_ = ok_ && byte <= 1;
        value = byte != 0;
    }
    void operator()(std::int32_t &value) { value = in_.i32(); }
    void operator()(std::uint32_t &value) { value = in_.u32(); }
    void operator()(std::uint64_t &value) { value = in_.u64(); }
    void operator()(double &value) { value = in_.f64(); }
    void operator()(std::string &value) { value = in_.text(); }
    template <class Number>
    requires std::is_arithmetic_v<Number>
    void operator()(std::optional<Number> &value)
    {
        bool present = false;
        (*this)(present);
        value.reset();
        if (present)
            (*this)(value.emplace());
    }
    void operator()(std::optional<NoSocketReason> &reason)
    {
        bool present = false;
        (*this)(present);
        reason.reset();
        if (!present)
            return;
        NoSocketReason &read = reason.emplace();
        choice(read.socket, SocketKind::Automatic, SocketKind::RawSocket);
        std::int32_t error = 0;
        (*this)(error);
        read.error = error;
    }
    template <class Enum> void choice(Enum &value, Enum first, Enum last)
    {
        const std::uint8_t byte = in_.u8();
        ok_ = ok_ && byte >= static_cast<std::uint8_t>(first) &&
              byte <= static_cast<std::uint8_t>(last);
        value = static_cast<Enum>(byte);
    }

    // Every field was there and in its range, and nothing is left over.
    bool ok() const { return ok_ && in_.ok(); }

private:
    wire::FieldReader in_;
    bool ok_ = true;
};

template <class M> std::string encodeMessage(const M &message)
{
    wire::FrameWriter frame(kindOf<M>(), Version);
    FieldsWriter writer(frame);
    fields(writer, message);
    return frame.finish();
}

// The message of a frame, into the variant Into, where the frame's kind is one that Into
// holds and sent in the direction given; nothing when it is no such message.
template <class Into, Direction D, std::size_t I = 0>
std::optional<Into> decodeMessage(const wire::Frame &frame)
{
    if constexpr (I == KindCount)
        return std::nullopt;
    else {
        using Kind = std::tuple_element_t<I, MessageKinds>;
        if constexpr (Kind::direction == D) {
            if (frame.kind == I + 1) {
                typename Kind::Message message{};
                FieldsReader reader(frame.fields);
                fields(reader, message);
                if (!reader.ok() || !holdsTogether(message))
                    return std::nullopt;
                return Into{std::move(message)};
            }
        }
        return decodeMessage<Into, D, I + 1>(frame);
    }
}

// Runs f on a message, or on the message a variant holds, looking into the variants within.
template <class F, class M> auto onMessage(const M &message, F &&f)
{
    return f(message);
}

template <class F, class... Alternatives>
auto onMessage(const std::variant<Alternatives...> &holder, F &&f)
{
    return std::visit([&f](const auto &held) { return onMessage(held, f); }, holder);
}

} // namespace

std::string encodeToProbe(const ToProbe &message)
{
    return onMessage(message, [](const auto &m) { return encodeMessage(m); });
}

std::string encodeJob(const Job &job)
{
    return onMessage(job, [](const auto &m) { return encodeMessage(m); });
}

std::string encodeStop()
{
    return encodeMessage(StopMessage{});
}

std::string encodeSwitchToParallel()
{
    return encodeMessage(SwitchToParallelMessage{});
}

std::optional<ToProbe> decodeToProbe(const wire::Frame &frame)
{
    if (frame.version != Version)
        return std::nullopt;
    return decodeMessage<ToProbe, Direction::WindowToProbe>(frame);
}

Moment momentOf(const ToProbe &message)
{
    return onMessage(message,
                     [](const auto &m) { return momentOfKind<std::decay_t<decltype(m)>>(); });
}

std::string encodeFromProbe(const FromProbe &message)
{
    return onMessage(message, [](const auto &m) { return encodeMessage(m); });
}

std::optional<FromProbe> decodeFromProbe(const wire::Frame &frame)
{
    if (frame.version != Version)
        return std::nullopt;
    return decodeMessage<FromProbe, Direction::ProbeToWindow>(frame);
}

} // namespace probe_link
