#include "core/parallel/arp_reply_rules.h"

bool answersAsk(const ArpSocket::Frame &frame, const ArpReply &reply, const ArpAsk &ask,
                const HardwareAddress &ours)
{
    return frame.toThisHost && frame.interfaceIndex == ask.link &&
           reply.sender.s_addr == ask.target.s_addr && reply.target.s_addr == ask.source.s_addr &&
           couldBeAHostsCard(reply.senderHardware, ours) && frame.arrived >= ask.firstSent &&
           frame.arrived <= ask.deadline;
}
