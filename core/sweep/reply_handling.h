#pragma once

#include "core/lookup/host_questions.h"
#include "core/lookup/lookup_options.h"
#include "core/probe/icmp_client.h"
#include "core/sweep/handover_queue.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The neighbour lookups the reply handling runs; tests may put others in their place.
struct NeighbourLookups
{
    std::function<bool(std::string &address)> macAddress;
    std::function<std::string(const std::string &address)> hostName;
    // Asks a host that hostName found no name for, itself, with the MAC text of its card
    // where the sweep found one (see askHostForName). Without it nothing is asked. The
    // parallel engine asks many hosts at once on a socket of its own (HostQuestions) instead,
    // whenever this is set.
    std::function<std::optional<FoundName>(const std::string &address, const std::string &mac)>
        askHost = {};
    // For an address whose echo found no answer: the MAC of the host if it answered the
    // kernel's ARP lately, or within the time given, that is while its echo was out.
    std::function<std::optional<std::string>(const std::string &address,
                                             std::chrono::milliseconds within)>
        arpAnswer = {};

    // The real lookups: the kernel's neighbour table, the resolver, and the host itself.
    static NeighbourLookups system();
};

// The resolver's name for the address, else the host's own answer (heard only from the card
// of the MAC text mac, where that is one), else the empty text.
FoundName lookUpName(const NeighbourLookups &lookups, const std::string &address,
                     const std::string &mac);

// Hands over the log lines and, for a host that answered, the results row of one reply, in
// order, running the lookups that the options ask for on the calling thread.
void handOverReply(const EchoReply &reply, const LookupOptions &options, HandOverQueue &queue,
                   const NeighbourLookups &lookups);

// What the lookups found for a host that answered, gathered earlier (by a parallel sweep,
// say). Each is nothing when it was not asked for, and the empty text when it found nothing.
struct FoundLookups
{
    std::optional<std::string> mac;
    std::optional<std::string> name;
    NameSource nameSource = NameSource::Resolver;
    // Every card that answered ARP for the address, when more than one did; else empty.
    std::string claimedBy = {};
};

// Hands over the same lines and row as above, with lookups that have already run; a row
// whose address more than one card claimed is marked so.
void handOverReply(const EchoReply &reply, const FoundLookups &found, HandOverQueue &queue);

// For an address whose echo found no answer but that answered ARP with the MAC found.mac,
// when shown is true: the line that says so and its row, with that MAC and the name as found,
// marked as answering only ARP. Follows the address's cannot-ping line. Nothing when shown is
// false, so that the log and the table stay as they are without the option.
void handOverArpOnly(const std::string &host, const FoundLookups &found, bool shown,
                     HandOverQueue &queue);

// The log line of an address more than one card answered ARP for.
std::string conflictLine(const std::string &host, const std::string &claimedBy);

// The reply handling of one echo client. From construction on, every reply of the client
// becomes log lines and, for a host that answered, a results row with its MAC address and
// host name as the options ask. It runs on the thread that made the echo and hands every
// change over through the queue, in order. The client, the options and the queue must
// outlive it.
class ReplyHandler
{
public:
    ReplyHandler(IcmpClient &client, const LookupOptions &options, HandOverQueue &queue,
                 NeighbourLookups lookups = NeighbourLookups::system());
    // Unbinds the client: its replies go nowhere afterwards.
    ~ReplyHandler();
    ReplyHandler(const ReplyHandler &) = delete;
    ReplyHandler &operator=(const ReplyHandler &) = delete;

    // Handles one reply as if the client had just brought it back.
    void operator()(const EchoReply &reply) const;

private:
    IcmpClient &client_;
    const LookupOptions &options_;
    HandOverQueue &queue_;
    const NeighbourLookups lookups_;
};

// The text of a MAC or host name cell when the lookup found nothing, and when it was off.
inline constexpr const char *NotFoundText = "Unknown";
inline constexpr const char *NotAskedText = "n/a";

// What every error line of the log begins with.
inline constexpr const char *ErrorLinePrefix = "ICMP: Error: ";

// The line of an echo that could not be made: "ICMP: Error: " and what went wrong.
std::string errorLine(const std::string &what);

// The line written before every echo: "ICMP: Sending:56 bytes to (host)".
std::string sendingLine(int packetSize, const std::string &host);

// The line of an answer: "ICMP: Received 76 bytes from 10.0.0.1 in 3 msecs".
std::string receivedLine(const EchoReply &reply);
