#include "core/parallel/arp_reply_rules.h"

#include <algorithm>

bool couldBeAHostsCard(const HardwareAddress &hardware, const HardwareAddress &ours)
{
    const bool multicast = (hardware[0] & 0x01) != 0; // broadcast among them
    const bool zero = std::ranges::all_of(hardware, [](std::uint8_t byte) { return byte == 0; });
    return !multicast && !zero && hardware != ours;
}

bool answersAsk(const ArpSocket::Frame &frame, const ArpReply &reply, const ArpAsk &ask,
                const HardwareAddress &ours)
{
    return frame.toThisHost && frame.interfaceIndex == ask.link &&
           reply.sender.s_addr == ask.target.s_addr && reply.target.s_addr == ask.source.s_addr &&
           couldBeAHostsCard(reply.senderHardware, ours) && frame.arrived >= ask.firstSent &&
           frame.arrived <= ask.deadline;
}
