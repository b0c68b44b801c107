#include "core/probe/icmp_client.h"
#include "tests/core/echo_fixture.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Kind = IcmpClient::SocketKind;

// Lab addresses that only these tests need. Nobody lives at FarVacant: the router asks for
// it in vain and then sends back "host unreachable". Nothing routes to Unroutable, so the
// kernel refuses to send there at all.
constexpr const char *FarVacant = "198.18.1.3";
constexpr const char *Unroutable = "198.18.2.1";

void expectAnswer(const EchoReply &reply, const std::string &from)
{
    EXPECT_EQ(reply.byteCount, 76);
    EXPECT_EQ(reply.sourceAddress, from);
    EXPECT_EQ(reply.messageType, 0);
}

void expectNoAnswer(const EchoReply &reply)
{
    EXPECT_EQ(reply.byteCount, 0);
    EXPECT_EQ(reply.sourceAddress, "0.0.0.0");
    EXPECT_EQ(reply.messageType, 0);
}

std::size_t openDescriptorCount()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// The sockets this process has open: descriptor and inode ("socket:[1234]").
std::map<int, std::string> openSockets()
{
    std::map<int, std::string> sockets;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone; // a descriptor may close while we look
        const std::string target = std::filesystem::read_symlink(entry.path(), gone).string();
        if (target.starts_with("socket:"))
            sockets.emplace(std::stoi(entry.path().filename().string()), target);
    }
    return sockets;
}

// Slows everything that the client sends to a crawl, through a token-bucket shaper on the
// lab link, for as long as it lives.
class SlowLink
{
public:
    SlowLink()
        : made_(std::system("tc qdisc add dev lab0 root tbf rate 1kbit burst 100 latency 10s "
                            ">/dev/null 2>&1") == 0)
    {}
    ~SlowLink()
    {
        if (made_) {
            EXPECT_EQ(std::system("tc qdisc del dev lab0 root"), 0);
        }
    }
    SlowLink(const SlowLink &) = delete;
    SlowLink &operator=(const SlowLink &) = delete;

    bool made() const { return made_; }

private:
    bool made_;
};

using EchoTest = EchoFixture;
QUILLET_FOR_BOTH_SOCKET_KINDS(EchoTest);

TEST_P(EchoTest, AnsweringHostsReportTheWholeDatagramAndWhoAnswered)
{
    struct Case
    {
        const char *host;
        const char *answersFrom;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", "127.0.0.1"},     {"localhost", "127.0.0.1"},
        {lab::EchoHost, lab::EchoHost}, {lab::EchoHostName, lab::EchoHost},
        {lab::FarHost, lab::FarHost},   {"127.0.0.1", "127.0.0.1"}, // again, on the same socket
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        expectAnswer(pingOnce(c.host, 1000), c.answersFrom);
        EXPECT_EQ(client.lastTarget(), c.host);
        EXPECT_EQ(client.openSocketKind(), GetParam());
    }
}

// A time-out of 0 or below takes one look and does not wait. The host behind the router
// that is not there draws an ICMP error report, which is no answer either.
TEST_P(EchoTest, NoAnswerGivesTheEmptyRecordAfterTheTimeWaited)
{
    struct Case
    {
        const char *host;
        int timeout;
    };
    const std::vector<Case> cases = {
        {lab::SilentHost, 200},
        {lab::SilentHost, 0},
        {lab::SilentHost, -5},
        {FarVacant, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " within " + std::to_string(c.timeout) + " ms");
        const EchoReply reply = pingOnce(c.host, c.timeout);
        expectNoAnswer(reply);
        EXPECT_GE(reply.roundTripMs, static_cast<std::uint32_t>(std::max(c.timeout, 0)));
    }
}

TEST_P(EchoTest, NamesThatDoNotResolveThrowHostNotFound)
{
    for (const std::string name : {"no-such-host.lab.test", "1.1.1.300", ""}) {
        SCOPED_TRACE("\"" + name + "\"");
        replies.clear();
        try {
            client.ping(name);
            ADD_FAILURE() << "no error";
        } catch (const IcmpError &error) {
            EXPECT_TRUE(std::string_view(error.what()).ends_with("Host not found."))
                << error.what();
        }
        EXPECT_TRUE(replies.empty());
        EXPECT_EQ(client.lastTarget(), name);
    }
}

// A destination that cannot be sent to is an error of that echo only: the socket stays,
// the next echo answers, and no descriptor is left behind.
TEST_P(EchoTest, RefusedSendThrowsAndTheClientGoesOn)
{
    const std::size_t descriptorsBefore = openDescriptorCount();
    {
        IcmpClient own(GetParam());
        bool handed = false;
        own.onReply = [&](const EchoReply &) { handed = true; };
        own.ping("127.0.0.1");
        try {
            own.ping(Unroutable);
            ADD_FAILURE() << "no error";
        } catch (const IcmpError &error) {
            EXPECT_NE(std::string_view(error.what()).find("Network is unreachable"),
                      std::string_view::npos)
                << error.what();
        }
        EXPECT_THROW(own.ping("no-such-host.lab.test"), IcmpError);
        EXPECT_EQ(own.openSocketKind(), GetParam());

        handed = false;
        own.ping("127.0.0.1");
        EXPECT_TRUE(handed);
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_P(EchoTest, AnErrorOfTheReplyHandlerReachesTheCallerAndFreesTheClient)
{
    client.onReply = [](const EchoReply &) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(client.ping("127.0.0.1"), std::runtime_error);

    client.onReply = [this](const EchoReply &reply) { replies.push_back(reply); };
    expectAnswer(pingOnce("127.0.0.1", 1000), "127.0.0.1");
}

// Each thread gets the answers of its own host, on its own thread, and the client never
// hands over two records at once.
TEST_P(EchoTest, ThreadsSharingTheClientEachGetTheirOwnReplies)
{
    constexpr int EchoesPerThread = 50;
    const std::vector<std::string> hosts = {"127.0.0.2", lab::EchoHost, lab::FarHost};
    std::mutex mutex;
    std::map<std::thread::id, std::vector<EchoReply>> byThread;
    std::atomic<int> handlersRunning = 0;
    std::atomic<bool> overlapped = false;
    client.onReply = [&](const EchoReply &reply) {
        if (handlersRunning.fetch_add(1) != 0)
            overlapped = true;
        {
            std::lock_guard lock(mutex);
            byThread[std::this_thread::get_id()].push_back(reply);
        }
        handlersRunning.fetch_sub(1);
    };

    std::vector<std::thread> threads;
    std::vector<std::thread::id> ids(hosts.size());
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        threads.emplace_back([&, i] {
            ids[i] = std::this_thread::get_id();
            for (int n = 0; n < EchoesPerThread; ++n)
                client.ping(hosts[i]);
        });
    }
    for (auto &thread : threads)
        thread.join();

    EXPECT_FALSE(overlapped);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        SCOPED_TRACE(hosts[i]);
        const auto &own = byThread[ids[i]];
        EXPECT_EQ(own.size(), static_cast<std::size_t>(EchoesPerThread));
        for (const auto &reply : own)
            expectAnswer(reply, hosts[i]);
    }
}

// A raw socket sees the answers to every other socket on the machine. A client waiting in
// vain for the silent host must not take the echo host's answers to other clients, which
// start counting their echoes from the same number as it does.
TEST_P(EchoTest, SeparateClientsDoNotTakeEachOthersReplies)
{
    IcmpClient waiting(GetParam());
    waiting.setReceiveTimeout(1500);
    std::vector<EchoReply> waitingReplies;
    waiting.onReply = [&](const EchoReply &reply) { waitingReplies.push_back(reply); };
    std::atomic<bool> waitOver = false;
    std::thread silent([&] {
        waiting.ping(lab::SilentHost);
        waitOver = true;
    });

    int echoes = 0;
    do {
        IcmpClient other(GetParam());
        std::vector<EchoReply> otherReplies;
        other.onReply = [&](const EchoReply &reply) { otherReplies.push_back(reply); };
        other.ping(lab::EchoHost);
        ASSERT_EQ(otherReplies.size(), 1U);
        expectAnswer(otherReplies.front(), lab::EchoHost);
        ++echoes;
    } while (!waitOver);
    silent.join();

    EXPECT_GT(echoes, 1);
    ASSERT_EQ(waitingReplies.size(), 1U);
    expectNoAnswer(waitingReplies.front());
}

// A sweep sends echo after echo through one and the same socket.
TEST_P(EchoTest, ManyEchoesAllAnswerThroughOneSocket)
{
    expectAnswer(pingOnce("127.0.0.1", 1000), "127.0.0.1");
    const auto sockets = openSockets();
    for (int n = 0; n < 500; ++n) {
        const std::string host = "127.0.0." + std::to_string(1 + n % 254);
        SCOPED_TRACE(host);
        expectAnswer(pingOnce(host, 1000), host);
        ASSERT_EQ(client.openSocketKind(), GetParam());
    }
    EXPECT_EQ(openSockets(), sockets);
}

// Should the descriptor of the client's socket come to hold something else, that echo
// fails, and the next one opens a new socket.
TEST_P(EchoTest, ASocketThatStopsWorkingIsReplacedByTheNextEcho)
{
    const auto before = openSockets();
    expectAnswer(pingOnce("127.0.0.1", 1000), "127.0.0.1");
    int socketOfClient = -1;
    for (const auto &[descriptor, name] : openSockets())
        if (!before.contains(descriptor))
            socketOfClient = descriptor;
    ASSERT_NE(socketOfClient, -1);

    const int notASocket = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(dup2(notASocket, socketOfClient), socketOfClient);
    close(notASocket);
    EXPECT_THROW(client.ping("127.0.0.1"), IcmpError);

    expectAnswer(pingOnce("127.0.0.1", 1000), "127.0.0.1");
    EXPECT_EQ(client.openSocketKind(), GetParam());
}

// The lab's link made so slow that an answer comes back long after its echo gave up, in
// the middle of the next echo. That echo goes to the silent host, so any answer it
// reported would be the late one.
TEST_P(EchoTest, ALateAnswerDoesNotCountForTheNextEcho)
{
    const SlowLink slow;
    if (!slow.made())
        GTEST_SKIP() << "cannot shape the lab's link";
    pingOnce(lab::SilentHost, 0); // uses up the shaper's allowance: what follows must wait
    const EchoReply early = pingOnce(lab::EchoHost, 1);
    const EchoReply next = pingOnce(lab::SilentHost, 4000);

    ASSERT_EQ(early.byteCount, 0) << "the shaper let the answer through in time";
    expectNoAnswer(next);
}

TEST(IcmpClientAutomatic, ChoosesAPingSocketWhereAllowed)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    IcmpClient client;
    EXPECT_EQ(client.openSocketKind(), Kind::Automatic);
    int answers = 0;
    client.onReply = [&](const EchoReply &reply) { answers += reply.byteCount == 76; };
    client.ping("127.0.0.1");
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(client.openSocketKind(), Kind::PingSocket);
}

} // namespace
