#include "core/lookup/interface_drops.h"
#include "core/parallel/sweep_tuning.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The client's second network card: nobody answers there, so nothing else uses its queue.
constexpr const char *QuietInterface = "lab1";
constexpr const char *Neighbour = "198.18.3.9";

// What tc itself counts as dropped by the interface's root queue.
std::optional<std::uint64_t> queueDropsAsTcTellsThem()
{
    const std::string command = std::string("tc -s qdisc show dev ") + QuietInterface + " root";
    FILE *tc = popen(command.c_str(), "r");
    if (!tc)
        return std::nullopt;
    std::string output;
    std::array<char, 512> chunk{};
    while (fgets(chunk.data(), chunk.size(), tc))
        output += chunk.data();
    pclose(tc);
    std::smatch dropped;
    if (!std::regex_search(output, dropped, std::regex(R"(dropped (\d+))")))
        return std::nullopt;
    return std::stoull(dropped[1]);
}

// Sends datagrams faster than the queue lets them out; a send is never told of their drop.
void overfillQueue(int datagrams)
{
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    inet_pton(AF_INET, Neighbour, &to.sin_addr);
    const std::array<char, 1000> payload{};
    for (int i = 0; i < datagrams; ++i)
        sendto(udp, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr *>(&to),
               sizeof to);
    close(udp);
}

} // namespace

// The count is the one tc shows for the interface's queue, and it rises with what the queue
// dropped; an interface that does not exist has none.
TEST(InterfaceDrops, CountWhatTheQueueDropped)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    const unsigned index = if_nametoindex(QuietInterface);
    ASSERT_NE(index, 0u);
    ASSERT_EQ(std::system("tc qdisc add dev lab1 root tbf rate 8kbit burst 1600 limit 2000 && "
                          "ip neigh replace 198.18.3.9 lladdr 02:1a:00:00:03:09 nud permanent "
                          "dev lab1"),
              0);
    const std::optional<std::uint64_t> before = readInterfaceDrops(static_cast<int>(index));
    overfillQueue(50);
    const std::optional<std::uint64_t> after = readInterfaceDrops(static_cast<int>(index));
    const std::optional<std::uint64_t> told = queueDropsAsTcTellsThem();
    std::system("tc qdisc del dev lab1 root; ip neigh del 198.18.3.9 dev lab1");

    ASSERT_TRUE(before && after && told);
    EXPECT_EQ(*before, 0u);
    EXPECT_GE(*after, 45u); // the queue holds two datagrams and lets out about one
    EXPECT_EQ(*after, *told);
    EXPECT_FALSE(readInterfaceDrops(1'000'000));
}

// What the counts tell apart: a queue that lets out less than it is given drops for want of
// room, holding packets or holding them back over its rate, and the sweep slows down for it; a
// filter that drops what it is given drops from an empty queue, which slowing down would not
// help.
TEST(InterfaceDrops, TellAFullQueueFromDropsAtRandom)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    const unsigned index = if_nametoindex(QuietInterface);
    ASSERT_NE(index, 0u);
    struct Case
    {
        const char *name;
        const char *queue;
        bool full;
    };
    const Case cases[] = {
        {"a slow queue", "tc qdisc add dev lab1 root tbf rate 8kbit burst 1600 limit 2000", true},
        {"a filter that drops everything",
         "tc qdisc add dev lab1 root handle 1: htb default 1 r2q 1000 && "
         "tc class add dev lab1 parent 1: classid 1:1 htb rate 1gbit && "
         "tc filter add dev lab1 parent 1: protocol all prio 1 bpf bytecode '1,6 0 0 2' da",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::system((std::string(c.queue) + " && ip neigh replace " + Neighbour +
                               " lladdr 02:1a:00:00:03:09 nud permanent dev lab1")
                                  .c_str()),
                  0);
        const std::optional<OutgoingDrops> before = readOutgoingDrops(static_cast<int>(index));
        overfillQueue(50);
        const std::optional<OutgoingDrops> after = readOutgoingDrops(static_cast<int>(index));
        std::system("tc qdisc del dev lab1 root; ip neigh del 198.18.3.9 dev lab1");
        ASSERT_TRUE(before && after);
        EXPECT_GE(after->dropped(), before->dropped() + 45);
        EXPECT_EQ(sweep_tuning::dropsShowAFullQueue(*before, *after), c.full);
    }
}
