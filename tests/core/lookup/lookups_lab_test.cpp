#include "core/lookup/lookups.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The client's interface on the lab segment.
constexpr const char *LabInterface = "lab0";
// The client's second network card and its link to the hostile host.
constexpr const char *SecondInterface = "lab1";
constexpr const char *HostileInterface = "hostile0";

// Sends one UDP datagram to a closed port of address, which makes the kernel resolve the
// neighbour first. With waitForAnswer, waits for the port-unreachable answer and tells
// whether it came, that is whether the host is there.
bool sendDatagram(const char *address, bool waitForAnswer)
{
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp < 0)
        return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(9);
    inet_pton(AF_INET, address, &target.sin_addr);
    bool answered = false;
    if (connect(udp, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0 &&
        send(udp, "q", 1, 0) == 1 && waitForAnswer) {
        pollfd wait{udp, POLLIN, 0};
        char byte;
        answered = poll(&wait, 1, 3000) == 1 && recv(udp, &byte, 1, 0) < 0 && errno == ECONNREFUSED;
    }
    close(udp);
    return answered;
}

bool answers(const char *address)
{
    return sendDatagram(address, true);
}

int runIp(const std::string &arguments)
{
    return std::system(("ip " + arguments + " >/dev/null 2>&1").c_str());
}

// What "ip neigh" shows for address on the lab interface, empty when there is no entry.
std::string neighbourEntry(const char *address)
{
    const std::string command =
        std::string("ip -4 neigh show to ") + address + " dev " + LabInterface;
    std::string shown;
    if (FILE *output = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk;
        while (std::fgets(chunk.data(), chunk.size(), output))
            shown += chunk.data();
        pclose(output);
    }
    return shown;
}

void forgetNeighbour(const char *address, const char *interface = LabInterface)
{
    runIp(std::string("neigh del ") + address + " dev " + interface);
}

bool addPermanentNeighbour(const char *address, const char *hardware, const char *interface)
{
    return runIp(std::string("neigh replace ") + address + " lladdr " + hardware +
                 " nud permanent dev " + interface) == 0;
}

std::optional<std::string> macOf(const std::string &address)
{
    std::string text = address;
    if (!lookUpMacAddress(text)) {
        EXPECT_EQ(text, address) << "a failed lookup must leave the address text alone";
        return std::nullopt;
    }
    return text;
}

class LookupsInLab : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
    }
};

} // namespace

TEST_F(LookupsInLab, MacOfAHostThatAnsweredAndOfThisMachine)
{
    ASSERT_TRUE(answers(lab::EchoHost));
    ASSERT_TRUE(answers(lab::NamelessHost));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {lab::EchoHost, lab::EchoHostMac},
        {lab::NamelessHost, lab::NamelessHostMac},
        {lab::Client, lab::ClientMac}, // an own address gives its interface's address
    };
    for (const auto &[address, mac] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(macOf(address), mac);
    }
}

TEST_F(LookupsInLab, NoMacWithoutANeighbourEntryOrForWhatIsNoAddress)
{
    ASSERT_TRUE(answers(lab::EchoHost));
    ASSERT_TRUE(answers(lab::FarHost)); // answers, but through the router
    const std::vector<std::string> cases = {
        lab::FarHost,
        lab::Vacant,
        "127.0.0.1", // this machine's, but loopback's hardware address is all zeros
        "0.0.0.0",
        "",
        "echo-host.lab.test",
        "198.18.2", // the old resolver functions read these as the echo host
        "0xC6.18.0.2",
        "198.018.0.2",
        "198.18.0.2 ",
        std::string("198.18.0.2\0", 11),
        "198.18.0.256",
    };
    for (const auto &address : cases) {
        SCOPED_TRACE("'" + address + "'");
        EXPECT_EQ(macOf(address), std::nullopt);
    }
}

TEST_F(LookupsInLab, NoMacWhileTheNeighbourIsStillBeingResolved)
{
    forgetNeighbour(lab::Vacant);
    sendDatagram(lab::Vacant, false);
    ASSERT_NE(neighbourEntry(lab::Vacant).find("INCOMPLETE"), std::string::npos)
        << neighbourEntry(lab::Vacant);
    EXPECT_EQ(macOf(lab::Vacant), std::nullopt);
    forgetNeighbour(lab::Vacant);
}

TEST_F(LookupsInLab, MacOnlyFromTrustedEntriesWithARealAddress)
{
    struct Case
    {
        const char *hardware;
        const char *state;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"00:1a:2b:3c:4d:5e", "permanent", "00-1A-2B-3C-4D-5E"},
        {"02:1a:00:00:00:44", "stale", "02-1A-00-00-00-44"},
        {"02:1a:00:00:00:44", "reachable", "02-1A-00-00-00-44"},
        {"02:1a:00:00:00:44", "failed", std::nullopt},
        {"00:00:00:00:12:34", "permanent", std::nullopt}, // first four bytes zero
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.hardware) + " " + c.state);
        forgetNeighbour(lab::Vacant);
        ASSERT_EQ(runIp(std::string("neigh replace ") + lab::Vacant + " lladdr " + c.hardware +
                        " nud " + c.state + " dev " + LabInterface),
                  0);
        EXPECT_EQ(macOf(lab::Vacant), c.expected);
    }
    forgetNeighbour(lab::Vacant);
}

// Entries for one address on several interfaces, as a second network card, a VPN or a
// bridge leave them: only the one on the interface the route to the address uses counts,
// and none for a host behind a router.
TEST_F(LookupsInLab, MacOnlyFromTheInterfaceTheRouteUses)
{
    ASSERT_TRUE(answers(lab::EchoHost));
    struct Entry
    {
        const char *address;
        const char *hardware;
        const char *interface;
    };
    const std::vector<Entry> entries = {
        {lab::EchoHost, "02:1a:ee:00:00:01", SecondInterface},
        {lab::EchoHost, "02:1a:ee:00:00:02", HostileInterface},
        {lab::Vacant, "02:1a:ee:00:00:03", SecondInterface},
        {lab::Vacant, "02:1a:ee:00:00:04", HostileInterface},
        {lab::FarHost, "02:1a:ee:00:00:05", LabInterface},
        {lab::FarHost, "02:1a:ee:00:00:06", SecondInterface},
    };
    for (const auto &entry : entries)
        ASSERT_TRUE(addPermanentNeighbour(entry.address, entry.hardware, entry.interface))
            << entry.address << " " << entry.interface;

    EXPECT_EQ(macOf(lab::EchoHost), lab::EchoHostMac);
    EXPECT_EQ(macOf(lab::Vacant), std::nullopt);  // on the lab segment, but no entry there
    EXPECT_EQ(macOf(lab::FarHost), std::nullopt); // behind the router: "Unknown"
    // The entry on the route's interface counts as soon as it is there.
    ASSERT_TRUE(addPermanentNeighbour(lab::Vacant, "02:1a:ee:00:00:07", LabInterface));
    EXPECT_EQ(macOf(lab::Vacant), "02-1A-EE-00-00-07");

    for (const auto &entry : entries)
        forgetNeighbour(entry.address, entry.interface);
    forgetNeighbour(lab::Vacant);
}

TEST_F(LookupsInLab, HostNameAsTheResolverGivesIt)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {lab::EchoHost, lab::EchoHostName},
        {lab::FarHost, lab::FarHostName}, // names do not depend on the neighbour table
        {lab::Client, lab::ClientName},
        {lab::NamelessHost, ""},
        {lab::Vacant, ""},
        {"198.18.2", ""}, // no address, although the old resolver reads it as the echo host
        {"echo-host.lab.test", ""},
    };
    for (const auto &[address, name] : cases) {
        SCOPED_TRACE("'" + address + "'");
        EXPECT_EQ(lookUpHostName(address), name);
    }
}

TEST_F(LookupsInLab, LeaveNoDescriptorOpen)
{
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = openDescriptors();
    for (const std::string address :
         {lab::EchoHost, lab::Client, lab::FarHost, lab::NamelessHost, "0.0.0.0", "no address"}) {
        std::string text = address;
        lookUpMacAddress(text);
        lookUpHostName(address);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(LookupsInLab, ManyThreadsAtOnceGetTheRightAnswers)
{
    ASSERT_TRUE(answers(lab::EchoHost));
    ASSERT_TRUE(answers(lab::NamelessHost));
    struct Expected
    {
        std::string address;
        std::optional<std::string> mac;
        std::string name;
    };
    const std::vector<Expected> hosts = {
        {lab::EchoHost, lab::EchoHostMac, lab::EchoHostName},
        {lab::NamelessHost, lab::NamelessHostMac, ""},
        {lab::FarHost, std::nullopt, lab::FarHostName},
        {lab::Client, lab::ClientMac, lab::ClientName},
        {"127.0.0.1", std::nullopt, "localhost"},
    };

    constexpr int Threads = 8;
    constexpr int Rounds = 20;
    std::atomic<int> wrong{0};
    std::latch start(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round) {
                const Expected &host = hosts[(t + round) % hosts.size()];
                std::string text = host.address;
                const bool found = lookUpMacAddress(text);
                const bool macRight =
                    host.mac ? found && text == *host.mac : !found && text == host.address;
                if (!macRight || lookUpHostName(host.address) != host.name)
                    ++wrong;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
