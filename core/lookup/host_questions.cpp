#include "core/lookup/host_questions.h"

#include "core/lookup/dns_ptr.h"
#include "core/lookup/netbios_status.h"
#include "core/lookup/route_to_host.h"
#include "core/probe/host_address.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

HostQuestions::HostQuestions()
    : socket_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)),
      ids_(std::random_device{}())
{}

HostQuestions::~HostQuestions()
{
    if (socket_ >= 0)
        close(socket_);
}

void HostQuestions::ask(std::uint64_t key, const in_addr &host, bool onLink, Clock::time_point now)
{
    Question question{key, host, now + host_questions::AnswerWait, {}, {}};
    for (std::size_t p = 0; p < ProtocolCount && socket_ >= 0; ++p) {
        if (Protocols[p].onLinkOnly && !onLink)
            continue;
        const auto id = static_cast<std::uint16_t>(ids_());
        const Bytes bytes = Protocols[p].question(host, id);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(Protocols[p].port);
        to.sin_addr = host;
        if (!bytes.empty() &&
            sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                   sizeof to) == static_cast<ssize_t>(bytes.size()))
            question.ids[p] = id;
    }
    open_.push_back(std::move(question));
}

void HostQuestions::readAnswers()
{
    std::array<std::uint8_t, LargestAnswer> buffer{};
    for (int read = 0; read < MostAnswersAtOnce && socket_ >= 0; ++read) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t size = recvfrom(socket_, buffer.data(), buffer.size(), MSG_TRUNC,
                                      reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (size < 0)
            return; // nothing more waiting
        if (static_cast<std::size_t>(size) > buffer.size() || fromSize != sizeof from ||
            from.sin_family != AF_INET)
            continue;
        const auto protocol =
            std::find_if(Protocols.begin(), Protocols.end(),
                         [&](const Protocol &p) { return htons(p.port) == from.sin_port; });
        if (protocol == Protocols.end())
            continue;
        const auto p = static_cast<std::size_t>(protocol - Protocols.begin());
        const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(size));
        for (Question &question : open_) {
            if (question.host.s_addr != from.sin_addr.s_addr || !question.ids[p] ||
                question.names[p])
                continue;
            question.names[p] = protocol->answer(datagram, question.host, *question.ids[p]);
            if (question.names[p])
                break;
        }
    }
}

std::vector<HostQuestions::Settled> HostQuestions::settle(Clock::time_point now)
{
    if (!open_.empty())
        readAnswers();
    std::vector<Settled> settled;
    std::erase_if(open_, [&](const Question &question) {
        if (!question.answeredForGood() && now < question.deadline)
            return false;
        settled.push_back({question.key, question.best()});
        return true;
    });
    return settled;
}

std::optional<Clock::time_point> HostQuestions::nextDeadline() const
{
    std::optional<Clock::time_point> next;
    for (const Question &question : open_)
        if (!next || question.deadline < *next)
            next = question.deadline;
    return next;
}

bool isOnLinkHost(const in_addr &address)
{
    const std::optional<RouteToHost> route = findRouteToHost(address);
    return route && !route->gateway;
}

std::optional<FoundName> AskHostForName(const std::string &address)
{
    try {
        const std::optional<in_addr> host = parseDottedAddress(address);
        if (!host || addressText(*host) != address)
            return std::nullopt;
        thread_local HostQuestions questions;
        questions.ask(0, *host, isOnLinkHost(*host), Clock::now());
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
