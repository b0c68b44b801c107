#pragma once

#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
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

// Asks hosts for their own names over one plain UDP socket (no privilege needed), many hosts
// at once: an mDNS legacy unicast PTR query to port 5353 and an LLMNR PTR query to port 5355
// for a host on a local link (both protocols stay on the link), and a NetBIOS node status
// request to port 137 for any host. A question settles with the first valid answer in that
// order of preference (mDNS, NetBIOS, LLMNR) as soon as no preferred one can still come, else
// when its wait is over. An answer counts only from the asked host's address and the
// protocol's port, with the question's own random id; anything else is dropped unread.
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

    // Sends the host its questions now; key names it in what settle() gives back.
    void ask(std::uint64_t key, const in_addr &host, bool onLink, Clock::time_point now);
    // Reads the answers that have come and gives back the questions that are settled now.
    std::vector<Settled> settle(Clock::time_point now);
    // The earliest wait that ends; nothing while no question is open.
    std::optional<Clock::time_point> nextDeadline() const;
    // Readable when an answer may have come; -1 without a socket.
    int descriptor() const { return socket_; }

    static constexpr std::size_t ProtocolCount = 3; // in order of preference

private:
    struct Question
    {
        std::uint64_t key = 0;
        in_addr host{};
        Clock::time_point deadline;
        std::array<std::optional<std::uint16_t>, ProtocolCount> ids; // nothing: not asked
        std::array<std::optional<std::string>, ProtocolCount> names;

        bool answeredForGood() const;
        std::optional<FoundName> best() const;
    };

    void readAnswers();

    int socket_ = -1;
    std::vector<Question> open_;
    std::mt19937 ids_;
};

// Whether the kernel reaches the address straight on a local link, without a router.
bool isOnLinkHost(const in_addr &address);

// Asks the host of a dotted address for its name and waits for the answers at most
// host_questions::AnswerWait; nothing when no valid one came. Each thread asks on a socket
// of its own, opened at its first question and kept until it ends (a sweep's worker, a
// Ping Host's thread). Never throws.
std::optional<FoundName> AskHostForName(const std::string &address);
