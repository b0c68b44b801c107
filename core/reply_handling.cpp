#include "reply_handling.h"

#include "decimal_text.h"
#include "lookups.h"

using handover::Cell;
using handover::CellSet;
using handover::LogLine;
using handover::RowAdded;

NeighbourLookups NeighbourLookups::System()
{
    return {LookupMacAddress, LookupHostName};
}

void HandleReply(const TReplyStatus &reply, const LookupOptions &options,
                 const NeighbourLookups &lookups, HandOverQueue &queue)
{
    if (reply.ByteCount == 0) {
        queue.Push(LogLine{"ICMP: Cannot ping host: Status = " + std::to_string(reply.MsgType)});
        return;
    }

    queue.Push(LogLine{ReceivedLine(reply)});
    const std::uint64_t row = queue.NewRowId();
    queue.Push(RowAdded{row, reply.SourceAddress});

    if (options.RetrieveMac.load()) {
        queue.Push(LogLine{"Detecting MAC Address..."});
        std::string address = reply.SourceAddress;
        if (lookups.macAddress(address)) {
            queue.Push(CellSet{row, Cell::MacAddress, address});
            queue.Push(LogLine{"Found: " + address});
        } else {
            queue.Push(CellSet{row, Cell::MacAddress, "Unknown"});
            queue.Push(LogLine{"Failed"});
        }
    } else {
        queue.Push(CellSet{row, Cell::MacAddress, "n/a"});
    }

    if (options.RetrieveHostName.load()) {
        queue.Push(LogLine{"Detecting Device Name..."});
        const std::string name = lookups.hostName(reply.SourceAddress);
        if (!name.empty()) {
            queue.Push(CellSet{row, Cell::HostName, name});
            queue.Push(LogLine{"Found: " + name});
        } else {
            queue.Push(CellSet{row, Cell::HostName, "Unknown"});
            queue.Push(LogLine{"Failed"});
        }
    } else {
        queue.Push(CellSet{row, Cell::HostName, "n/a"});
    }
}

// The lines of every address are built in one piece each, without the temporaries of a
// chain of "+": a fast sweep writes tens of thousands of them a second.
std::string SendingLine(int packetSize, const std::string &host)
{
    std::string line;
    line.reserve(48);
    line += "ICMP: Sending:";
    AppendDecimal(line, packetSize);
    line += " bytes to (";
    line += host;
    line += ')';
    return line;
}

std::string ReceivedLine(const TReplyStatus &reply)
{
    std::string line;
    line.reserve(64);
    line += "ICMP: Received ";
    AppendDecimal(line, reply.ByteCount);
    line += " bytes from ";
    line += reply.SourceAddress;
    line += " in ";
    AppendDecimal(line, reply.RoundTripTime);
    line += " msecs";
    return line;
}
