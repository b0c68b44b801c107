// The lab's name responder: answers the questions in which Quillet asks a host for its own
// name (mDNS legacy unicast and LLMNR PTR queries, NetBIOS node status requests) for the
// lab's named hosts, truly or crafted, chosen by the address the question went to (see
// name_hosts.h). Runs in the namespace that holds those addresses; its kernel answers echo.
//
//   name_responder READY_FILE
//
// Creates READY_FILE once it listens, then runs until it is killed.

#include "core/lookup/dns_ptr.h"
#include "core/lookup/host_questions.h"
#include "tests/lab/name_answers.h"
#include "tests/lab/name_hosts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lab::names;
using Clock = std::chrono::steady_clock;

enum class Kind
{
    Mdns,
    NetBios,
    Llmnr,
};

struct Listener
{
    Kind kind;
    std::uint16_t port;
    int socket = -1;
};

std::array<Listener, 3> listeners = {{{Kind::Mdns, host_questions::MdnsPort},
                                      {Kind::NetBios, host_questions::NetBiosPort},
                                      {Kind::Llmnr, host_questions::LlmnrPort}}};
int otherPort = -1; // answers sent from a port no protocol uses

struct Outgoing
{
    Clock::time_point due;
    int socket;
    Bytes bytes;
    sockaddr_in to;
    in_addr from;
};
std::deque<Outgoing> late;

void fail(const char *what)
{
    std::perror(what);
    std::exit(1);
}

int udpSocket(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        fail("UDP socket");
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0)
        fail("bind");
    return fd;
}

// Sends from the given address of this host, whatever address the question went to.
void sendFrom(int socket, const Bytes &bytes, const sockaddr_in &to, const in_addr &from)
{
    iovec data{const_cast<std::uint8_t *>(bytes.data()), bytes.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in *>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = from;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    (void)sendmsg(socket, &message, 0);
}

in_addr addressOf(const std::string &text)
{
    in_addr address{};
    inet_pton(AF_INET, text.c_str(), &address);
    return address;
}

// What the address answers to a question of the kind: its name and how it is crafted.
struct Plan
{
    std::string name;
    DnsCraft dnsCraft = DnsCraft::Correct;
    NetBiosCraft netBiosCraft = NetBiosCraft::Correct;
    std::optional<Delivery> delivery = {};
};

std::optional<Plan> planFor(Kind kind, int last)
{
    const auto only = [&](Kind answering, const char *name) -> std::optional<Plan> {
        return kind == answering ? std::optional(Plan{name}) : std::nullopt;
    };
    if (hostAt(last) == MdnsHost)
        return only(Kind::Mdns, MdnsHostName);
    if (last == GuesserHost)
        return only(Kind::Mdns, GuesserName);
    if (hostAt(last) == NetBiosHost)
        return only(Kind::NetBios, NetBiosHostName);
    if (hostAt(last) == LlmnrHost)
        return only(Kind::Llmnr, LlmnrHostName);
    if (hostAt(last) == ReverseNamedHost)
        return only(Kind::Mdns, ReverseNamedHostMdnsName);
    if (hostAt(last) == AllThreeHost)
        return Plan{kind == Kind::Mdns      ? AllThreeMdnsName
                    : kind == Kind::NetBios ? AllThreeNetBiosName
                                            : AllThreeLlmnrName};
    if (last >= DnsCraftsFrom && last < DnsCraftsFrom + static_cast<int>(DnsCraft::Count)) {
        if (kind == Kind::NetBios)
            return std::nullopt;
        return Plan{CraftedHostName, static_cast<DnsCraft>(last - DnsCraftsFrom)};
    }
    if (last >= NetBiosCraftsFrom &&
        last < NetBiosCraftsFrom + static_cast<int>(NetBiosCraft::Count)) {
        if (kind != Kind::NetBios)
            return std::nullopt;
        return Plan{CraftedHostName, DnsCraft::Correct,
                    static_cast<NetBiosCraft>(last - NetBiosCraftsFrom)};
    }
    if (last >= HostileNamesFrom && last < HostileNamesFrom + HostileNameCount)
        return only(Kind::Mdns, HostileNames[last - HostileNamesFrom].sent);
    if (last >= DeliveriesFrom && last < DeliveriesFrom + static_cast<int>(Delivery::Count))
        return Plan{CraftedHostName, DnsCraft::Correct, NetBiosCraft::Correct,
                    static_cast<Delivery>(last - DeliveriesFrom)};
    return std::nullopt;
}

// Knows the asker's port now: answers for the victim with every id, from the victim's
// address, on a thread of its own so that the responder goes on answering meanwhile.
void floodForTheVictim(int socket, const sockaddr_in &asker)
{
    static std::once_flag made;
    static std::vector<Bytes> forged;
    std::thread([socket, asker] {
        const in_addr victim = addressOf(hostAt(VictimHost));
        std::call_once(made, [&] {
            for (std::uint32_t id = 0; id <= 0xFFFF; ++id)
                forged.push_back(dnsAnswer(ptrQuery(victim, static_cast<std::uint16_t>(id)),
                                           ForgedName, DnsCraft::Correct));
        });
        for (const Bytes &answer : forged)
            sendFrom(socket, answer, asker, victim);
    }).detach();
}

Bytes answerFor(Kind kind, const Bytes &question, const Plan &plan, bool wrongId = false)
{
    if (kind == Kind::NetBios)
        return netBiosAnswer(question, plan.name,
                             wrongId ? NetBiosCraft::WrongId : plan.netBiosCraft);
    return dnsAnswer(question, plan.name, wrongId ? DnsCraft::WrongId : plan.dnsCraft);
}

void answer(const Listener &listener, const Bytes &question, const sockaddr_in &from,
            const in_addr &to)
{
    const std::uint32_t asked = ntohl(to.s_addr);
    if ((asked & 0xFFFFFF00) != (ntohl(addressOf(hostAt(0)).s_addr) & 0xFFFFFF00))
        return;
    const std::optional<Plan> plan = planFor(listener.kind, static_cast<int>(asked & 0xFF));
    if (!plan)
        return;
    const Bytes bytes = answerFor(listener.kind, question, *plan);
    if (static_cast<int>(asked & 0xFF) == GuesserHost) {
        sendFrom(listener.socket, bytes, from, to);
        floodForTheVictim(listener.socket, from);
        return;
    }
    switch (plan->delivery.value_or(Delivery::Count)) {
    case Delivery::OtherSource:
        sendFrom(listener.socket, bytes, from, addressOf(OtherSourceAddress));
        break;
    case Delivery::OtherPort:
        sendFrom(otherPort, bytes, from, to);
        break;
    case Delivery::Late:
        late.push_back(
            {Clock::now() + std::chrono::milliseconds(LateByMs), listener.socket, bytes, from, to});
        break;
    case Delivery::Flood: {
        const Bytes wrong = answerFor(listener.kind, question, *plan, true);
        for (int i = 0; i < FloodCount; ++i)
            sendFrom(listener.socket, wrong, from, to);
        break;
    }
    default:
        sendFrom(listener.socket, bytes, from, to);
        break;
    }
}

void receiveOn(const Listener &listener)
{
    Bytes question(2048);
    sockaddr_in from{};
    iovec data{question.data(), question.size()};
    alignas(cmsghdr) std::array<char, 256> control{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t size = recvmsg(listener.socket, &message, MSG_DONTWAIT);
    if (size <= 0)
        return;
    question.resize(static_cast<std::size_t>(size));
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            answer(listener, question, from, info.ipi_addr);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s READY_FILE\n", argv[0]);
        return 2;
    }
    for (Listener &listener : listeners)
        listener.socket = udpSocket(listener.port);
    otherPort = udpSocket(40000);
    std::ofstream(argv[1]).put('\n');

    for (;;) {
        std::array<pollfd, 3> watched{};
        for (std::size_t i = 0; i < listeners.size(); ++i)
            watched[i] = {listeners[i].socket, POLLIN, 0};
        int timeoutMs = -1;
        if (!late.empty())
            timeoutMs = static_cast<int>(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(late.front().due - Clock::now())
                       .count()));
        poll(watched.data(), watched.size(), timeoutMs);
        for (std::size_t i = 0; i < listeners.size(); ++i)
            if (watched[i].revents & POLLIN)
                receiveOn(listeners[i]);
        while (!late.empty() && late.front().due <= Clock::now()) {
            sendFrom(late.front().socket, late.front().bytes, late.front().to, late.front().from);
            late.pop_front();
        }
    }
}
