#include "core/sweep/reply_handling.h"

#include "core/lookup/lookups.h"
#include "core/range/decimal_text.h"

using handover::Cell;
using handover::CellSet;
using handover::LogLine;
using handover::RowAdded;

NeighbourLookups NeighbourLookups::system()
{
    return {LookupMacAddress, LookupHostName};
}

ReplyHandler::ReplyHandler(IcmpClient &client, const LookupOptions &options, HandOverQueue &queue,
                           NeighbourLookups lookups)
    : client_(client), options_(options), queue_(queue), lookups_(std::move(lookups))
{
    client_.OnReply = [this](const TReplyStatus &reply) { (*this)(reply); };
}

ReplyHandler::~ReplyHandler()
{
    client_.OnReply = nullptr;
}

void ReplyHandler::operator()(const TReplyStatus &reply) const
{
    handOverReply(reply, options_, queue_, lookups_);
}

// Both cells of a row are always filled, the MAC address first and the host name last, as
// handover::LastCellOfRow says.
void handOverReply(const TReplyStatus &reply, const LookupOptions &options, HandOverQueue &queue,
                   const NeighbourLookups &lookups)
{
    if (reply.ByteCount == 0) {
        queue.push(LogLine{"ICMP: Cannot ping host: Status = " + std::to_string(reply.MsgType)});
        return;
    }

    queue.push(LogLine{receivedLine(reply)});
    const std::uint64_t row = queue.newRowId();
    queue.push(RowAdded{row, reply.SourceAddress});

    if (options.retrieveMac.load()) {
        queue.push(LogLine{"Detecting MAC Address..."});
        std::string address = reply.SourceAddress;
        if (lookups.macAddress(address)) {
            queue.push(CellSet{row, Cell::MacAddress, address});
            queue.push(LogLine{"Found: " + address});
        } else {
            queue.push(CellSet{row, Cell::MacAddress, "Unknown"});
            queue.push(LogLine{"Failed"});
        }
    } else {
        queue.push(CellSet{row, Cell::MacAddress, "n/a"});
    }

    if (options.retrieveHostName.load()) {
        queue.push(LogLine{"Detecting Device Name..."});
        const std::string name = lookups.hostName(reply.SourceAddress);
        if (!name.empty()) {
            queue.push(CellSet{row, Cell::HostName, name});
            queue.push(LogLine{"Found: " + name});
        } else {
            queue.push(CellSet{row, Cell::HostName, "Unknown"});
            queue.push(LogLine{"Failed"});
        }
    } else {
        queue.push(CellSet{row, Cell::HostName, "n/a"});
    }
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

std::string receivedLine(const TReplyStatus &reply)
{
    std::string line;
    line.reserve(64);
    line += "ICMP: Received ";
    appendDecimal(line, reply.ByteCount);
    line += " bytes from ";
    line += reply.SourceAddress;
    line += " in ";
    appendDecimal(line, reply.RoundTripTime);
    line += " msecs";
    return line;
}
