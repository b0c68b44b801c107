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

// Both cells of a row are always filled, the MAC address first and the host name last, as
// handover::LastCellOfRow says.
void ReplyHandler::operator()(const TReplyStatus &reply) const
{
    if (reply.ByteCount == 0) {
        queue_.push(LogLine{"ICMP: Cannot ping host: Status = " + std::to_string(reply.MsgType)});
        return;
    }

    queue_.push(LogLine{receivedLine(reply)});
    const std::uint64_t row = queue_.newRowId();
    queue_.push(RowAdded{row, reply.SourceAddress});

    if (options_.retrieveMac.load()) {
        queue_.push(LogLine{"Detecting MAC Address..."});
        std::string address = reply.SourceAddress;
        if (lookups_.macAddress(address)) {
            queue_.push(CellSet{row, Cell::MacAddress, address});
            queue_.push(LogLine{"Found: " + address});
        } else {
            queue_.push(CellSet{row, Cell::MacAddress, "Unknown"});
            queue_.push(LogLine{"Failed"});
        }
    } else {
        queue_.push(CellSet{row, Cell::MacAddress, "n/a"});
    }

    if (options_.retrieveHostName.load()) {
        queue_.push(LogLine{"Detecting Device Name..."});
        const std::string name = lookups_.hostName(reply.SourceAddress);
        if (!name.empty()) {
            queue_.push(CellSet{row, Cell::HostName, name});
            queue_.push(LogLine{"Found: " + name});
        } else {
            queue_.push(CellSet{row, Cell::HostName, "Unknown"});
            queue_.push(LogLine{"Failed"});
        }
    } else {
        queue_.push(CellSet{row, Cell::HostName, "n/a"});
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
