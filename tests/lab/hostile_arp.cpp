#include "tests/lab/hostile_arp.h"

#include "core/probe/arp_frame.h"
#include "tests/lab/hostile_modes.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace {

using lab::hostile::ArpMode;
using Clock = std::chrono::steady_clock;
using Frame = std::vector<std::uint8_t>;

constexpr std::uint16_t OperationReply = 2;

struct Planned
{
    Clock::time_point at;
    Frame frame;
    HardwareAddress to;
};

int fd = -1;
int linkIndex = 0;

in_addr hostileAddress(int lastOctet)
{
    in_addr address{};
    inet_pton(AF_INET, ("198.18.7." + std::to_string(lastOctet)).c_str(), &address);
    return address;
}

HardwareAddress forged()
{
    HardwareAddress mac{};
    std::copy(std::begin(lab::hostile::ForgedMac), std::end(lab::hostile::ForgedMac), mac.begin());
    return mac;
}

HardwareAddress own()
{
    HardwareAddress mac{};
    std::copy(std::begin(lab::hostile::OwnMac), std::end(lab::hostile::OwnMac), mac.begin());
    return mac;
}

// A reply saying that sender is at senderMac, told to target at targetMac.
Frame reply(const in_addr &sender, const HardwareAddress &senderMac, const in_addr &target,
            const HardwareAddress &targetMac)
{
    const auto built = buildArpRequest(senderMac, sender, target);
    Frame frame(built.begin(), built.end());
    frame[7] = OperationReply;
    std::copy(targetMac.begin(), targetMac.end(), frame.begin() + 18);
    return frame;
}

void send(const Frame &frame, const HardwareAddress &to)
{
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ARP);
    address.sll_ifindex = linkIndex;
    address.sll_halen = 6;
    std::copy(to.begin(), to.end(), address.sll_addr);
    sendto(fd, frame.data(), frame.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&address),
           sizeof address);
}

const HardwareAddress Broadcast{0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

Frame gratuitous(const in_addr &address)
{
    return reply(address, forged(), address, Broadcast);
}

void run()
{
    std::deque<Planned> planned; // in the order due
    Clock::time_point floodUntil;
    Clock::time_point floodedTo;
    HardwareAddress floodTo{};
    in_addr floodTarget{};
    std::uint32_t floodCount = 0;
    Clock::time_point floodCountedFrom;
    Clock::time_point floodReportAt; // the flood tells its pace now and then
    Clock::time_point nextGratuitous = Clock::now();
    std::array<std::uint8_t, 64> buffer{};
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= nextGratuitous) {
            send(gratuitous(hostileAddress(static_cast<int>(ArpMode::Gratuitous))), Broadcast);
            nextGratuitous = now + std::chrono::milliseconds(lab::hostile::GratuitousEveryMs);
        }
        while (!planned.empty() && planned.front().at <= now) {
            send(planned.front().frame, planned.front().to);
            planned.pop_front();
        }
        if (floodCount != 0 && (now >= floodUntil || now >= floodReportAt)) {
            const double seconds =
                std::chrono::duration<double>(std::min(now, floodUntil) - floodCountedFrom).count();
            std::fprintf(stderr, "hostile responder: ARP flood of %u replies in %.2f s\n",
                         floodCount, seconds);
            floodCount = 0;
            floodCountedFrom = now;
            floodReportAt = now + std::chrono::milliseconds(250);
        }
        if (now < floodUntil) {
            // Wrong replies at the flood's pace: for addresses not asked, and gratuitous ones.
            const auto due =
                static_cast<std::int64_t>(std::chrono::duration<double>(now - floodedTo).count() *
                                          lab::hostile::ArpFloodPerSecond);
            for (std::int64_t i = 0; i < std::min<std::int64_t>(due, 2000); ++i, ++floodCount) {
                in_addr other = hostileAddress(150 + static_cast<int>(floodCount % 100));
                send(i % 2 ? reply(other, forged(), floodTarget, floodTo) : gratuitous(other),
                     i % 2 ? floodTo : Broadcast);
            }
            if (due > 0)
                floodedTo = now;
        }
        pollfd watched{fd, POLLIN, 0};
        poll(&watched, 1, now < floodUntil ? 0 : 5);
        const ssize_t received = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (received < static_cast<ssize_t>(ArpFrameSize) || buffer[7] != 1)
            continue; // only requests
        HardwareAddress asker{};
        std::copy_n(buffer.begin() + 8, 6, asker.begin());
        in_addr askerAddress{};
        in_addr asked{};
        std::memcpy(&askerAddress, buffer.data() + 14, 4);
        std::memcpy(&asked, buffer.data() + 24, 4);
        const std::uint32_t host = ntohl(asked.s_addr);
        if ((host >> 8) != (198u << 16 | 18u << 8 | 7u))
            continue;
        const int mode = static_cast<int>(host & 0xFF);
        const Clock::time_point at = Clock::now();
        const Frame truthLike = reply(asked, forged(), askerAddress, asker);
        if (mode == static_cast<int>(ArpMode::SecondMac)) {
            planned.push_back({at + std::chrono::milliseconds(lab::hostile::SecondReplyAfterMs),
                               truthLike, asker});
        } else if (mode == static_cast<int>(ArpMode::Gratuitous)) {
            send(gratuitous(asked), Broadcast);
        } else if (mode == static_cast<int>(ArpMode::NotAsked)) {
            send(reply(hostileAddress(mode + lab::hostile::NotAskedOffset), forged(), askerAddress,
                       asker),
                 asker);
        } else if (mode == static_cast<int>(ArpMode::Truncated)) {
            send(Frame(truthLike.begin(), truthLike.begin() + 20), asker);
        } else if (mode == static_cast<int>(ArpMode::AfterDeadline)) {
            planned.push_back(
                {at + std::chrono::milliseconds(lab::hostile::ArpLateByMs), truthLike, asker});
        } else if (mode == static_cast<int>(ArpMode::BroadcastAnswer)) {
            send(reply(asked, own(), askerAddress, Broadcast), Broadcast);
        } else if (mode == static_cast<int>(ArpMode::ZeroTargetCard)) {
            send(reply(asked, own(), askerAddress, HardwareAddress{}), asker);
        } else if (mode == static_cast<int>(ArpMode::OtherTargetCard)) {
            send(reply(asked, own(), askerAddress, forged()), asker);
        } else if (mode == static_cast<int>(ArpMode::Flood)) {
            floodUntil = at + std::chrono::milliseconds(lab::hostile::ArpFloodForMs);
            floodedTo = at;
            floodTo = asker;
            floodCountedFrom = at;
            floodReportAt = at + std::chrono::milliseconds(250);
            floodTarget = askerAddress;
        }
        std::stable_sort(planned.begin(), planned.end(),
                         [](const Planned &a, const Planned &b) { return a.at < b.at; });
    }
}

} // namespace

void startHostileArp(const char *interfaceName)
{
    linkIndex = static_cast<int>(if_nametoindex(interfaceName));
    fd = socket(AF_PACKET, SOCK_DGRAM, 0);
    sockaddr_ll own{};
    own.sll_family = AF_PACKET;
    own.sll_protocol = htons(ETH_P_ARP);
    own.sll_ifindex = linkIndex;
    if (linkIndex == 0 || fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&own), sizeof own) != 0) {
        std::perror("ARP packet socket");
        std::exit(1);
    }
    std::thread(run).detach();
}
