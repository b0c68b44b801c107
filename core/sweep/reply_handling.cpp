#include "core/sweep/reply_handling.h"

#include "core/lookup/lookups.h"
#include "core/range/decimal_text.h"

#include <optional>

using handover::Cell;
using handover::CellSet;
using handover::LogLine;
using handover::NameFrom;
using handover::RowAdded;
using handover::RowMark;
using handover::RowMarked;

NeighbourLookups NeighbourLookups::system()
{
    return {lookUpMacAddress, lookUpHostName, askHostForName, lookUpArpAnswer};
}

FoundName lookUpName(const NeighbourLookups &lookups, const std::string &address,
                     const std::string &mac)
{
    FoundName found{lookups.hostName(address), NameSource::Resolver};
    if (found.text.empty() && lookups.askHost)
        found = lookups.askHost(address, mac).value_or(FoundName{});
    return found;
}

ReplyHandler::ReplyHandler(IcmpClient &client, const LookupOptions &options, HandOverQueue &queue,
                           NeighbourLookups lookups)
    : client_(client), options_(options), queue_(queue), lookups_(std::move(lookups))
{
    client_.onReply = [this](const EchoReply &reply) { (*this)(reply); };
}

ReplyHandler::~ReplyHandler()
{
    client_.onReply = nullptr;
}

void ReplyHandler::operator()(const EchoReply &reply) const
{
    handOverReply(reply, options_, queue_, lookups_);
}

namespace {

// A reply's log lines up to its row: the cannot-ping line of a silent host, or the received
// line and the row of one that answered.
std::optional<std::uint64_t> handOverReplyRow(const EchoReply &reply, HandOverQueue &queue)
{
    if (reply.byteCount == 0) {
        queue.push(
            LogLine{"ICMP: Cannot ping host: Status = " + std::to_string(reply.messageType)});
        return std::nullopt;
    }
    queue.push(LogLine{receivedLine(reply)});
    const std::uint64_t row = queue.newRowId();
    queue.push(RowAdded{row, reply.sourceAddress, reply.roundTripMs});
    return row;
}

// The outcome of one lookup: its cell and its log line; found is empty when it found nothing.
void handOverFound(std::uint64_t row, Cell cell, const std::string &found, HandOverQueue &queue)
{
    if (!found.empty()) {
        queue.push(CellSet{row, cell, found});
        queue.push(LogLine{"Found: " + found});
    } else {
        queue.push(CellSet{row, cell, NotFoundText});
        queue.push(LogLine{"Failed"});
    }
}

// The host name's cell, with where the name came from when the host itself gave it: its
// tooltip says so. The cell goes last, as it ends the row.
void handOverName(std::uint64_t row, const std::string &name, NameSource source,
                  HandOverQueue &queue)
{
    if (!name.empty() && source != NameSource::Resolver)
        queue.push(NameFrom{row, source});
    handOverFound(row, Cell::HostName, name, queue);
}

constexpr const char *DetectingMac = "Detecting MAC Address...";
constexpr const char *DetectingName = "Detecting Device Name...";

} // namespace

// Both cells of a row are always filled, the MAC address first and the host name last, as
// handover::LastCellOfRow says. Each lookup's line goes over before the lookup runs, so that
// the log shows what a slow one is waiting for.
void handOverReply(const EchoReply &reply, const LookupOptions &options, HandOverQueue &queue,
                   const NeighbourLookups &lookups)
{
    const std::optional<std::uint64_t> row = handOverReplyRow(reply, queue);
    if (!row)
        return;

    std::string mac;
    if (options.retrieveMac.load()) {
        queue.push(LogLine{DetectingMac});
        std::string address = reply.sourceAddress;
        if (lookups.macAddress(address))
            mac = std::move(address);
        handOverFound(*row, Cell::MacAddress, mac, queue);
    } else {
        queue.push(CellSet{*row, Cell::MacAddress, NotAskedText});
    }

    if (options.retrieveHostName.load()) {
        queue.push(LogLine{DetectingName});
        const FoundName name = lookUpName(lookups, reply.sourceAddress, mac);
        handOverName(*row, name.text, name.source, queue);
    } else {
        queue.push(CellSet{*row, Cell::HostName, NotAskedText});
    }
}

void handOverReply(const EchoReply &reply, const FoundLookups &found, HandOverQueue &queue)
{
    const std::optional<std::uint64_t> row = handOverReplyRow(reply, queue);
    if (!row)
        return;
    if (!found.claimedBy.empty())
        queue.push(RowMarked{*row, RowMark::AddressConflict, found.claimedBy});
    if (found.mac) {
        queue.push(LogLine{DetectingMac});
        handOverFound(*row, Cell::MacAddress, *found.mac, queue);
    } else {
        queue.push(CellSet{*row, Cell::MacAddress, NotAskedText});
    }
    if (found.name) {
        queue.push(LogLine{DetectingName});
        handOverName(*row, *found.name, found.nameSource, queue);
    } else {
        queue.push(CellSet{*row, Cell::HostName, NotAskedText});
    }
}

void handOverArpOnly(const std::string &host, const FoundLookups &found, bool shown,
                     HandOverQueue &queue)
{
    if (!shown)
        return;
    const std::string mac = found.mac.value_or("");
    queue.push(LogLine{"ARP: " + host + " answered ARP, not the echo: " + mac});
    const std::uint64_t row = queue.newRowId();
    queue.push(RowAdded{row, host});
    queue.push(RowMarked{row, RowMark::AnswersOnlyArp, {}});
    if (!found.claimedBy.empty())
        queue.push(RowMarked{row, RowMark::AddressConflict, found.claimedBy});
    queue.push(CellSet{row, Cell::MacAddress, mac});
    if (found.name) {
        queue.push(LogLine{DetectingName});
        handOverName(row, *found.name, found.nameSource, queue);
    } else {
        queue.push(CellSet{row, Cell::HostName, NotAskedText});
    }
}

std::string conflictLine(const std::string &host, const std::string &claimedBy)
{
    return "ARP: address conflict: " + host + " is claimed by " + claimedBy;
}

// The lines of every address are built in one piece each, without the temporaries of a
// chain of "+": a fast sweep writes tens of thousands of them a second.
std::string sendingLine(int packetSize, const std::string &host)
{
    std::string line;
    line.reserve(48);
    line += "ICMP: Sending:";
    appendDecimal(line, packetSize);
    line += " bytes to (";
    line += host;
    line += ')';
    return line;
}

std::string errorLine(const std::string &what)
{
    return ErrorLinePrefix + what;
}

std::string receivedLine(const EchoReply &reply)
{
    std::string line;
    line.reserve(64);
    line += "ICMP: Received ";
    appendDecimal(line, reply.byteCount);
    line += " bytes from ";
    line += reply.sourceAddress;
    line += " in ";
    appendDecimal(line, reply.roundTripMs);
    line += " msecs";
    return line;
}
