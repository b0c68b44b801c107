#pragma once

#include "core/lookup/mac_text.h"

#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where a host name came from: the system's reverse lookup, or the host itself, asked by
// one of the three protocols in which devices on a LAN name themselves.
enum class NameSource : std::uint8_t
{
    Resolver,
    Mdns,
    NetBios,
    Llmnr,
};

struct FoundName
{
    std::string text; // empty: no name
    NameSource source = NameSource::Resolver;
};

namespace host_questions {

// How long a host has to answer its name questions: a device on the LAN answers within
// milliseconds, and each nameless live host costs a sequential sweep up to this much.
inline constexpr std::chrono::milliseconds AnswerWait{300};

inline constexpr std::uint16_t MdnsPort = 5353;
inline constexpr std::uint16_t NetBiosPort = 137;
inline constexpr std::uint16_t LlmnrPort = 5355;

} // namespace host_questions

// Asks hosts for their own names over plain UDP sockets (no privilege needed), many hosts at
// once: an mDNS legacy unicast PTR query to port 5353 and an LLMNR PTR query to port 5355
// for a host on a local link (both protocols stay on the link), and a NetBIOS node status
// request to port 137 for any host. A question settles with the first valid answer in that
// order of preference (mDNS, NetBIOS, LLMNR) as soon as no preferred one can still come, else
// when its wait is over.
//
// Each host is asked on a socket of its own, with a port the kernel picks at random, and each
// question carries a random id: a host that is asked learns nothing that would let it answer
// for another. An answer counts only on its host's socket, from the host's address and the
// protocol's port, with the question's id; anything else is dropped unread. An on-link host
// whose card is known (the one that answered ARP for it) is heard only from that card: the
// kernel drops a datagram in a frame from any other before it reaches the socket, so another
// host on the link that learns the port and the id by listening still cannot answer for it.
// A question that the host refuses (an ICMP port unreachable from it) settles at once
// without a name, so a host where nothing listens costs no wait. This machine's own
// addresses and 127.0.0.0/8 are not asked: the resolver names them.
class HostQuestions
{
public:
    using Clock = std::chrono::steady_clock;
    struct Settled
    {
        std::uint64_t key;
        std::optional<FoundName> name;
    };

    // Without a socket, every question settles at once with nothing.
    HostQuestions();
    ~HostQuestions();
    HostQuestions(const HostQuestions &) = delete;
    HostQuestions &operator=(const HostQuestions &) = delete;

    // Sends the host its questions now, or once fewer than MostHostsAtOnce are open; key
    // names it in what settle() gives back. card: the card that answered ARP for an on-link
    // host, where the sweep found it; without one, the kernel's neighbour entry names it
    // where there is one.
    void ask(std::uint64_t key, const in_addr &host, bool onLink, Clock::time_point now,
             std::optional<CardAddress> card = std::nullopt);
    // Reads the answers that have come and gives back the questions that are settled now.
    std::vector<Settled> settle(Clock::time_point now);
    // The earliest wait that ends; nothing while no question is open.
    std::optional<Clock::time_point> nextDeadline() const;
    // Readable when an answer or a refusal may have come; -1 without one.
    int descriptor() const { return events_; }

    static constexpr std::size_t ProtocolCount = 3; // in order of preference
    // Hosts asked at once, each with a socket of its own; more wait their turn.
    static constexpr std::size_t MostHostsAtOnce = 256;

private:
    struct Question
    {
        std::uint64_t key = 0;
        in_addr host{};
        bool onLink = false;
        std::optional<CardAddress> card; // the only card heard, where known
        Clock::time_point deadline;
        int socket = -1;
        // Nothing: not asked, or refused by the host.
        std::array<std::optional<std::uint16_t>, ProtocolCount> ids;
        std::array<std::optional<std::string>, ProtocolCount> names;

        bool answeredForGood() const;
        std::optional<FoundName> best() const;
    };

    void start(Question &&question, Clock::time_point now);
    void send(Question &question, Clock::time_point now);
    void readAnswers(Question &question);
    void readRefusals(Question &question);

    int events_ = -1; // an epoll instance that watches every open question's socket
    std::deque<Question> waiting_;
    std::vector<std::unique_ptr<Question>> open_;
};

// Whether the kernel reaches the address straight on a local link, without a router.
bool isOnLinkHost(const in_addr &address);

// Asks the host of a dotted address for its name and waits for the answers at most
// host_questions::AnswerWait; nothing when no valid one came, or when the host refused every
// question. mac: the MAC text of the host's card where the sweep found it (else any other
// text), as HostQuestions::ask takes it. Never throws.
std::optional<FoundName> askHostForName(const std::string &address, const std::string &mac = {});
