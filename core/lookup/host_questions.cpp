#include "core/lookup/host_questions.h"

#include "core/lookup/dns_ptr.h"
#include "core/lookup/neighbour_table.h"
#include "core/lookup/netbios_status.h"
#include "core/lookup/own_interfaces.h"
#include "core/lookup/route_to_host.h"
#include "core/lookup/sender_card_filter.h"
#include "core/probe/host_address.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = HostQuestions::Clock;

struct Protocol
{
    NameSource source;
    std::uint16_t port;
    bool onLinkOnly;
    Bytes (*question)(const in_addr &host, std::uint16_t id);
    std::optional<std::string> (*answer)(std::span<const std::uint8_t> datagram,
                                         const in_addr &host, std::uint16_t id);
};

// In order of preference.
const std::array<Protocol, HostQuestions::ProtocolCount> Protocols = {{
    {NameSource::Mdns, host_questions::MdnsPort, true, ptrQuery, ptrAnswerName},
    {NameSource::NetBios, host_questions::NetBiosPort, false,
     [](const in_addr &, std::uint16_t id) { return nodeStatusRequest(id); },
     [](std::span<const std::uint8_t> datagram, const in_addr &, std::uint16_t id) {
         return workstationName(datagram, id);
     }},
    {NameSource::Llmnr, host_questions::LlmnrPort, true, ptrQuery, ptrAnswerName},
}};

// Answers read at most in one go, so that a flood cannot keep the asker from its deadlines.
constexpr int MostAnswersAtOnce = 256;
// Larger than any answer a name needs; a longer datagram is dropped.
constexpr std::size_t LargestAnswer = 4096;

} // namespace

bool HostQuestions::Question::answeredForGood() const
{
    for (std::size_t p = 0; p < ProtocolCount; ++p) {
        if (names[p])
            return true;
        if (ids[p])
            return false; // a preferred answer may still come
    }
    return true; // nothing was asked
}

std::optional<FoundName> HostQuestions::Question::best() const
{
    for (std::size_t p = 0; p < ProtocolCount; ++p)
        if (names[p])
            return FoundName{*names[p], Protocols[p].source};
    return std::nullopt;
}

HostQuestions::HostQuestions() : events_(epoll_create1(EPOLL_CLOEXEC)) {}

HostQuestions::~HostQuestions()
{
    for (const std::unique_ptr<Question> &question : open_)
        if (question->socket >= 0)
            close(question->socket);
    if (events_ >= 0)
        close(events_);
}

namespace {

// The card an on-link host is heard from: the one the sweep found, else the neighbour entry's.
std::optional<CardAddress> cardOf(const in_addr &host, bool onLink,
                                  const std::optional<CardAddress> &found)
{
    if (!onLink)
        return std::nullopt;
    if (found)
        return found;
    const std::optional<std::vector<std::uint8_t>> entry = findNeighbourHardwareAddress(host);
    if (!entry || entry->size() != CardAddress{}.size())
        return std::nullopt;
    CardAddress card{};
    std::copy(entry->begin(), entry->end(), card.begin());
    return card;
}

} // namespace

void HostQuestions::ask(std::uint64_t key, const in_addr &host, bool onLink, Clock::time_point now,
                        std::optional<CardAddress> card)
{
    Question question{key, host, onLink, {}, now, -1, {}, {}};
    if (events_ < 0 || isOwnAddress(host)) {
        open_.push_back(std::make_unique<Question>(std::move(question))); // settles at once
        return;
    }
    question.card = cardOf(host, onLink, card);
    if (open_.size() < MostHostsAtOnce && waiting_.empty())
        start(std::move(question), now);
    else
        waiting_.push_back(std::move(question));
}

void HostQuestions::start(Question &&question, Clock::time_point now)
{
    send(question, now);
    open_.push_back(std::make_unique<Question>(std::move(question)));
    Question &started = *open_.back();
    if (started.socket < 0)
        return;
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.ptr = &started;
    if (epoll_ctl(events_, EPOLL_CTL_ADD, started.socket, &watch) != 0)
        started.ids = {}; // no answer could be seen: nothing to wait for
}

void HostQuestions::send(Question &question, Clock::time_point now)
{
    question.deadline = now + host_questions::AnswerWait;
    // Unconnected, so that one socket reaches every port of the host; the kernel queues
    // each ICMP error for it with the port it came back from.
    question.socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (question.socket < 0)
        return;
    // A host heard from any card but its own would be a host that could be impersonated:
    // where the filter cannot be attached, the host is not asked.
    if (setsockopt(question.socket, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0 ||
        (question.card && !takeOnlyFromCard(question.socket, *question.card))) {
        close(question.socket);
        question.socket = -1;
        return;
    }
    for (std::size_t p = 0; p < ProtocolCount; ++p) {
        if (Protocols[p].onLinkOnly && !question.onLink)
            continue;
        std::uint16_t id = 0;
        if (getrandom(&id, sizeof id, 0) != sizeof id)
            continue;
        const Bytes bytes = Protocols[p].question(question.host, id);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(Protocols[p].port);
        to.sin_addr = question.host;
        if (!bytes.empty() && sendto(question.socket, bytes.data(), bytes.size(), 0,
                                     reinterpret_cast<const sockaddr *>(&to),
                                     sizeof to) == static_cast<ssize_t>(bytes.size()))
            question.ids[p] = id;
    }
}

void HostQuestions::readAnswers(Question &question)
{
    std::array<std::uint8_t, LargestAnswer> buffer{};
    for (int read = 0; read < MostAnswersAtOnce; ++read) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t size = recvfrom(question.socket, buffer.data(), buffer.size(), MSG_TRUNC,
                                      reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (size < 0 && errno == ECONNREFUSED)
            continue; // a refusal, which the error queue tells in full
        if (size < 0)
            return; // nothing more waiting
        if (static_cast<std::size_t>(size) > buffer.size() || fromSize != sizeof from ||
            from.sin_family != AF_INET || from.sin_addr.s_addr != question.host.s_addr)
            continue;
        const auto protocol =
            std::find_if(Protocols.begin(), Protocols.end(),
                         [&](const Protocol &p) { return htons(p.port) == from.sin_port; });
        if (protocol == Protocols.end())
            continue;
        const auto p = static_cast<std::size_t>(protocol - Protocols.begin());
        if (!question.ids[p] || question.names[p])
            continue;
        const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(size));
        question.names[p] = protocol->answer(datagram, question.host, *question.ids[p]);
    }
}

void HostQuestions::readRefusals(Question &question)
{
    for (int read = 0; read < MostAnswersAtOnce; ++read) {
        sockaddr_in to{};
        std::array<std::uint8_t, 512> returned{};
        iovec data{returned.data(), returned.size()};
        alignas(cmsghdr)
            std::array<char, CMSG_SPACE(sizeof(sock_extended_err) + sizeof(sockaddr_in))>
                control{};
        msghdr message{};
        message.msg_name = &to;
        message.msg_namelen = sizeof to;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        if (recvmsg(question.socket, &message, MSG_ERRQUEUE) < 0)
            return;
        if (message.msg_namelen != sizeof to || to.sin_addr.s_addr != question.host.s_addr)
            continue;
        for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error{};
            std::memcpy(&error, CMSG_DATA(header), sizeof error);
            sockaddr_in offender{};
            if (header->cmsg_len >= CMSG_LEN(sizeof error + sizeof offender))
                std::memcpy(&offender, CMSG_DATA(header) + sizeof error, sizeof offender);
            // Only the host itself says that nothing listens there.
            if (error.ee_origin != SO_EE_ORIGIN_ICMP || error.ee_type != ICMP_DEST_UNREACH ||
                error.ee_code != ICMP_PORT_UNREACH || offender.sin_family != AF_INET ||
                offender.sin_addr.s_addr != question.host.s_addr)
                continue;
            for (std::size_t p = 0; p < ProtocolCount; ++p)
                if (htons(Protocols[p].port) == to.sin_port && !question.names[p])
                    question.ids[p].reset();
        }
    }
}

std::vector<HostQuestions::Settled> HostQuestions::settle(Clock::time_point now)
{
    std::array<epoll_event, 64> ready{};
    for (int round = 0; round < 16 && events_ >= 0 && !open_.empty(); ++round) {
        const int count = epoll_wait(events_, ready.data(), static_cast<int>(ready.size()), 0);
        for (int i = 0; i < count; ++i) {
            auto *question = static_cast<Question *>(ready[static_cast<std::size_t>(i)].data.ptr);
            readAnswers(*question);
            readRefusals(*question);
        }
        if (count < static_cast<int>(ready.size()))
            break;
    }
    std::vector<Settled> settled;
    std::erase_if(open_, [&](const std::unique_ptr<Question> &question) {
        if (!question->answeredForGood() && now < question->deadline)
            return false;
        settled.push_back({question->key, question->best()});
        if (question->socket >= 0)
            close(question->socket);
        return true;
    });
    while (!waiting_.empty() && open_.size() < MostHostsAtOnce) {
        start(std::move(waiting_.front()), now);
        waiting_.pop_front();
    }
    return settled;
}

std::optional<Clock::time_point> HostQuestions::nextDeadline() const
{
    std::optional<Clock::time_point> next;
    for (const std::unique_ptr<Question> &question : open_)
        if (!next || question->deadline < *next)
            next = question->deadline;
    return next;
}

bool isOnLinkHost(const in_addr &address)
{
    const std::optional<RouteToHost> route = findRouteToHost(address);
    return route && !route->gateway;
}

std::optional<FoundName> askHostForName(const std::string &address, const std::string &mac)
{
    try {
        const std::optional<in_addr> host = parseDottedAddress(address);
        if (!host || addressText(*host) != address)
            return std::nullopt;
        HostQuestions questions;
        questions.ask(0, *host, isOnLinkHost(*host), Clock::now(), cardOfMacText(mac));
        for (;;) {
            const Clock::time_point now = Clock::now();
            for (const HostQuestions::Settled &settled : questions.settle(now))
                return settled.name; // the only question open on this thread
            const auto left = questions.nextDeadline().value_or(now) - now;
            pollfd answer{questions.descriptor(), POLLIN, 0};
            poll(&answer, 1,
                 static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
    } catch (...) {
        return std::nullopt;
    }
}
