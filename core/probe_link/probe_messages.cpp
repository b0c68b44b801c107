#include "core/probe_link/probe_messages.h"

#include "core/probe_link/wire.h"

#include <cmath>
#include <type_traits>

namespace probe_link {

namespace {

// The kinds of frame. Window to probe first, then probe to window.
enum Kind : std::uint8_t
{
    SweepJobKind = 1,
    PingJobKind = 2,
    StopKind = 3,
    SwitchToParallelKind = 4,
    LogLineKind = 16,
    RowAddedKind = 17,
    CellSetKind = 18,
    SweepEndedKind = 19,
    NameFromKind = 24,
    RowMarkedKind = 25,
    ProgressKind = 20,
    PingEndedKind = 21,
    RefusedKind = 22,
    DoneKind = 23,
};

constexpr std::uint8_t RetrieveMacBit = 1;
constexpr std::uint8_t RetrieveHostNameBit = 2;
constexpr std::uint8_t ShowArpOnlyBit = 4;
constexpr std::uint8_t KnownOptionBits = RetrieveMacBit | RetrieveHostNameBit | ShowArpOnlyBit;

std::uint8_t optionBits(bool retrieveMac, bool retrieveHostName, bool showArpOnly = false)
{
    return static_cast<std::uint8_t>((retrieveMac ? RetrieveMacBit : 0) |
                                     (retrieveHostName ? RetrieveHostNameBit : 0) |
                                     (showArpOnly ? ShowArpOnlyBit : 0));
}

bool isBoolean(std::uint8_t value)
{
    return value <= 1;
}

std::string encode(const SweepJobMessage &job)
{
    wire::FrameWriter frame(SweepJobKind);
    frame.u32(Version);
    for (const std::int32_t octet : job.range.StartOctet)
        frame.i32(octet);
    for (const std::int32_t octet : job.range.EndOctet)
        frame.i32(octet);
    frame.u8(static_cast<std::uint8_t>(job.engine))
        .i32(job.timeoutMs)
        .u8(optionBits(job.retrieveMac, job.retrieveHostName, job.showArpOnly))
        .u8(job.pace ? 1 : 0)
        .f64(job.pace.value_or(0));
    return frame.finish();
}

std::string encode(const PingJobMessage &job)
{
    return wire::FrameWriter(PingJobKind)
        .u32(Version)
        .text(job.host)
        .text(job.firstLine)
        .i32(job.timeoutMs)
        .u8(optionBits(job.retrieveMac, job.retrieveHostName))
        .finish();
}

std::optional<ToProbe> decodeSweepJob(wire::FieldReader &fields)
{
    if (fields.u32() != Version)
        return std::nullopt;
    SweepJobMessage job;
    for (std::int32_t &octet : job.range.StartOctet)
        octet = fields.i32();
    for (std::int32_t &octet : job.range.EndOctet)
        octet = fields.i32();
    const std::uint8_t engine = fields.u8();
    job.timeoutMs = fields.i32();
    const std::uint8_t options = fields.u8();
    const std::uint8_t hasPace = fields.u8();
    const double pace = fields.f64();
    if (!fields.ok() || engine > 1 || (options & ~KnownOptionBits) != 0 || !isBoolean(hasPace))
        return std::nullopt;
    // The same range the address boxes accept: every octet from 0 to 255, its start at most
    // its end. A number above 255 would make a host name of the address, for the resolver.
    for (std::size_t i = 0; i < 4; ++i)
        if (job.range.StartOctet[i] < 0 || job.range.StartOctet[i] > job.range.EndOctet[i] ||
            job.range.EndOctet[i] > 255)
            return std::nullopt;
    job.engine = static_cast<JobEngine>(engine);
    job.retrieveMac = (options & RetrieveMacBit) != 0;
    job.retrieveHostName = (options & RetrieveHostNameBit) != 0;
    job.showArpOnly = (options & ShowArpOnlyBit) != 0;
    if (hasPace) {
        if (!std::isfinite(pace) || pace <= 0)
            return std::nullopt;
        job.pace = pace;
    }
    return Job{job};
}

std::optional<ToProbe> decodePingJob(wire::FieldReader &fields)
{
    if (fields.u32() != Version)
        return std::nullopt;
    PingJobMessage job;
    job.host = fields.text();
    job.firstLine = fields.text();
    job.timeoutMs = fields.i32();
    const std::uint8_t options = fields.u8();
    if (!fields.ok() || (options & ~(RetrieveMacBit | RetrieveHostNameBit)) != 0 ||
        job.host.size() > LongestHost || job.host.find('\0') != std::string::npos)
        return std::nullopt;
    job.retrieveMac = (options & RetrieveMacBit) != 0;
    job.retrieveHostName = (options & RetrieveHostNameBit) != 0;
    return Job{job};
}

std::string encode(const handover::Change &change)
{
    return std::visit(
        [](const auto &item) {
            using Item = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<Item, handover::LogLine>)
                return wire::FrameWriter(LogLineKind).text(item.text).finish();
            else if constexpr (std::is_same_v<Item, handover::RowAdded>)
                return wire::FrameWriter(RowAddedKind).u64(item.row).text(item.caption).finish();
            else if constexpr (std::is_same_v<Item, handover::CellSet>)
                return wire::FrameWriter(CellSetKind)
                    .u64(item.row)
                    .u8(static_cast<std::uint8_t>(handover::column(item.cell)))
                    .text(item.text)
                    .finish();
            else if constexpr (std::is_same_v<Item, handover::NameFrom>)
                return wire::FrameWriter(NameFromKind)
                    .u64(item.row)
                    .u8(static_cast<std::uint8_t>(item.source))
                    .finish();
            else if constexpr (std::is_same_v<Item, handover::RowMarked>)
                return wire::FrameWriter(RowMarkedKind)
                    .u64(item.row)
                    .u8(static_cast<std::uint8_t>(item.mark))
                    .text(item.detail)
                    .finish();
            else if constexpr (std::is_same_v<Item, handover::SweepEnded>)
                return wire::FrameWriter(SweepEndedKind)
                    .u8(static_cast<std::uint8_t>(item.how))
                    .finish();
            else
                static_assert(sizeof(Item) == 0, "every change the workers hand over crosses");
        },
        change);
}

std::string encode(const ProgressMessage &progress)
{
    return wire::FrameWriter(ProgressKind)
        .u8(progress.started ? 1 : 0)
        .u8(progress.finished ? 1 : 0)
        .u64(progress.sent)
        .u64(progress.done)
        .u64(progress.answered)
        .u64(progress.errors)
        .u64(progress.answeredOnlyArp)
        .u64(progress.conflicts)
        .u64(progress.mostAddressesOfOneCard)
        .text(progress.firstError)
        .text(progress.cannotSend)
        .f64(progress.addressesPerSecond)
        .f64(progress.timeoutSeconds)
        .u8(progress.noSocket ? 1 : 0)
        .u8(static_cast<std::uint8_t>(progress.noSocket ? progress.noSocket->socket
                                                        : SocketKind::Automatic))
        .i32(progress.noSocket ? progress.noSocket->error : 0)
        .finish();
}

std::string encode(const PingEndedMessage &ended)
{
    return wire::FrameWriter(PingEndedKind)
        .u8(ended.failed ? 1 : 0)
        .u8(ended.noSocket ? 1 : 0)
        .text(ended.error)
        .finish();
}

std::string encode(const RefusedMessage &refused)
{
    return wire::FrameWriter(RefusedKind).text(refused.reason).finish();
}

std::string encode(const DoneMessage &)
{
    return wire::FrameWriter(DoneKind).finish();
}

std::optional<handover::Cell> cellOfColumn(std::uint8_t column)
{
    for (const handover::Cell cell : {handover::Cell::MacAddress, handover::Cell::HostName})
        if (handover::column(cell) == column)
            return cell;
    return std::nullopt;
}

// A socket kind the probe may ask for, and a system error number (errno) that could be one.
bool isNoSocketReason(std::uint8_t socket, std::int32_t error)
{
    return socket <= static_cast<std::uint8_t>(SocketKind::RawSocket) && error > 0 && error < 4096;
}

std::optional<FromProbe> decodeProgress(wire::FieldReader &fields)
{
    ProgressMessage progress;
    const std::uint8_t started = fields.u8();
    const std::uint8_t finished = fields.u8();
    progress.sent = fields.u64();
    progress.done = fields.u64();
    progress.answered = fields.u64();
    progress.errors = fields.u64();
    progress.answeredOnlyArp = fields.u64();
    progress.conflicts = fields.u64();
    progress.mostAddressesOfOneCard = fields.u64();
    progress.firstError = fields.text();
    progress.cannotSend = fields.text();
    progress.addressesPerSecond = fields.f64();
    progress.timeoutSeconds = fields.f64();
    const std::uint8_t noSocket = fields.u8();
    const std::uint8_t socket = fields.u8();
    const std::int32_t error = fields.i32();
    if (!fields.ok() || !isBoolean(noSocket) ||
        (noSocket != 0 ? !isNoSocketReason(socket, error) || progress.cannotSend.empty()
                       : socket != 0 || error != 0))
        return std::nullopt;
    if (noSocket != 0)
        progress.noSocket = NoSocketReason{static_cast<SocketKind>(socket), error};
    if (!isBoolean(started) || !isBoolean(finished) || progress.answered > progress.done ||
        progress.errors > progress.done || !std::isfinite(progress.addressesPerSecond) ||
        progress.addressesPerSecond < 0 || !std::isfinite(progress.timeoutSeconds) ||
        progress.timeoutSeconds < 0)
        return std::nullopt;
    progress.started = started != 0;
    progress.finished = finished != 0;
    return progress;
}

template <typename Message>
std::optional<FromProbe> whenWhole(const wire::FieldReader &fields, Message message)
{
    if (!fields.ok())
        return std::nullopt;
    return FromProbe{std::move(message)};
}

} // namespace

ProgressMessage ProgressMessage::of(const SweepProgress::Reading &reading)
{
    return {.started = reading.started,
            .finished = reading.finished,
            .sent = reading.sent,
            .done = reading.done,
            .answered = reading.answered,
            .errors = reading.errors,
            .answeredOnlyArp = reading.answeredOnlyArp,
            .conflicts = reading.conflicts,
            .mostAddressesOfOneCard = reading.mostAddressesOfOneCard,
            .firstError = reading.firstError,
            .cannotSend = reading.cannotSend,
            .noSocket = reading.noSocket,
            .addressesPerSecond = reading.addressesPerSecond,
            .timeoutSeconds = reading.timeoutSeconds};
}

std::string encodeJob(const Job &job)
{
    return std::visit([](const auto &message) { return encode(message); }, job);
}

std::string encodeStop()
{
    return wire::FrameWriter(StopKind).finish();
}

std::string encodeSwitchToParallel()
{
    return wire::FrameWriter(SwitchToParallelKind).finish();
}

std::optional<ToProbe> decodeToProbe(std::uint8_t kind, const std::string &fields)
{
    wire::FieldReader reader(fields);
    switch (kind) {
    case SweepJobKind:
        return decodeSweepJob(reader);
    case PingJobKind:
        return decodePingJob(reader);
    case StopKind:
        if (!reader.ok())
            return std::nullopt;
        return StopMessage{};
    case SwitchToParallelKind:
        if (!reader.ok())
            return std::nullopt;
        return SwitchToParallelMessage{};
    default:
        return std::nullopt;
    }
}

std::string encodeFromProbe(const FromProbe &message)
{
    return std::visit([](const auto &item) { return encode(item); }, message);
}

std::optional<FromProbe> decodeFromProbe(std::uint8_t kind, const std::string &fields)
{
    wire::FieldReader reader(fields);
    switch (kind) {
    case LogLineKind: {
        handover::LogLine line{reader.text()};
        return whenWhole(reader, handover::Change{std::move(line)});
    }
    case RowAddedKind: {
        handover::RowAdded row;
        row.row = reader.u64();
        row.caption = reader.text();
        return whenWhole(reader, handover::Change{std::move(row)});
    }
    case CellSetKind: {
        handover::CellSet cell;
        cell.row = reader.u64();
        const auto column = cellOfColumn(reader.u8());
        cell.text = reader.text();
        if (!column)
            return std::nullopt;
        cell.cell = *column;
        return whenWhole(reader, handover::Change{std::move(cell)});
    }
    case NameFromKind: {
        handover::NameFrom from;
        from.row = reader.u64();
        const std::uint8_t source = reader.u8();
        if (source > static_cast<std::uint8_t>(NameSource::Llmnr))
            return std::nullopt;
        from.source = static_cast<NameSource>(source);
        return whenWhole(reader, handover::Change{from});
    }
    case RowMarkedKind: {
        handover::RowMarked marked;
        marked.row = reader.u64();
        const std::uint8_t mark = reader.u8();
        marked.detail = reader.text();
        if (mark > static_cast<std::uint8_t>(handover::RowMark::AddressConflict))
            return std::nullopt;
        marked.mark = static_cast<handover::RowMark>(mark);
        return whenWhole(reader, handover::Change{std::move(marked)});
    }
    case SweepEndedKind: {
        const std::uint8_t how = reader.u8();
        if (how > static_cast<std::uint8_t>(handover::SweepEnd::SocketBroke))
            return std::nullopt;
        return whenWhole(
            reader, handover::Change{handover::SweepEnded{static_cast<handover::SweepEnd>(how)}});
    }
    case ProgressKind:
        return decodeProgress(reader);
    case PingEndedKind: {
        PingEndedMessage ended;
        const std::uint8_t failed = reader.u8();
        const std::uint8_t noSocket = reader.u8();
        ended.error = reader.text();
        if (!isBoolean(failed) || !isBoolean(noSocket))
            return std::nullopt;
        ended.failed = failed != 0;
        ended.noSocket = noSocket != 0;
        return whenWhole(reader, std::move(ended));
    }
    case RefusedKind: {
        RefusedMessage refused{reader.text()};
        return whenWhole(reader, std::move(refused));
    }
    case DoneKind:
        return whenWhole(reader, DoneMessage{});
    default:
        return std::nullopt;
    }
}

} // namespace probe_link
