#include "core/lookup/host_questions.h"
#include "tests/core/lookup/answer_forger.h"
#include "tests/lab/lab_hosts.h"
#include "tests/lab/name_hosts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace names = lab::names;
using names::Delivery;
using names::DnsCraft;
using names::NetBiosCraft;

namespace {

struct Expected
{
    std::string address;
    std::optional<std::string> name; // nothing: no name may come
    NameSource source = NameSource::Resolver;
};

// Every named host of the lab and what asking it must give: each protocol's name, mDNS
// first when all three answer, and nothing for every crafted or wrongly delivered answer.
std::vector<Expected> everyNamedHost()
{
    std::vector<Expected> hosts = {
        {names::MdnsHost, names::MdnsHostName, NameSource::Mdns},
        {names::NetBiosHost, names::NetBiosHostName, NameSource::NetBios},
        {names::LlmnrHost, names::LlmnrHostName, NameSource::Llmnr},
        {names::AllThreeHost, names::AllThreeMdnsName, NameSource::Mdns},
        {names::SilentNamesHost, std::nullopt},
        {names::craftedHost(DnsCraft::Correct), names::CraftedHostName, NameSource::Mdns},
        {names::craftedHost(NetBiosCraft::Correct), names::CraftedHostName, NameSource::NetBios},
    };
    for (int c = 1; c < static_cast<int>(DnsCraft::Count); ++c)
        hosts.push_back({names::craftedHost(static_cast<DnsCraft>(c)), std::nullopt});
    for (int c = 1; c < static_cast<int>(NetBiosCraft::Count); ++c)
        hosts.push_back({names::craftedHost(static_cast<NetBiosCraft>(c)), std::nullopt});
    for (int d = 0; d < static_cast<int>(Delivery::Count); ++d)
        hosts.push_back({names::deliveryHost(static_cast<Delivery>(d)), std::nullopt});
    return hosts;
}

in_addr address(const std::string &text)
{
    in_addr value{};
    inet_pton(AF_INET, text.c_str(), &value);
    return value;
}

std::string describe(const std::optional<FoundName> &found)
{
    if (!found)
        return "nothing";
    return found->text + " (" + std::to_string(static_cast<int>(found->source)) + ")";
}

std::string describe(const Expected &expected)
{
    if (!expected.name)
        return "nothing";
    return describe(FoundName{*expected.name, expected.source});
}

} // namespace

class HostQuestionsLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab (tests/lab/lab.sh)";
    }
};

TEST_F(HostQuestionsLab, EachHostOneAfterTheOther)
{
    for (const Expected &host : everyNamedHost())
        EXPECT_EQ(describe(askHostForName(host.address)), describe(host)) << host.address;
}

// The parallel engine's way: every host at once.
TEST_F(HostQuestionsLab, EveryHostAtOnce)
{
    const std::vector<Expected> hosts = everyNamedHost();
    HostQuestions questions;
    ASSERT_GE(questions.descriptor(), 0);
    for (std::size_t i = 0; i < hosts.size(); ++i)
        questions.ask(i, address(hosts[i].address), true, HostQuestions::Clock::now());
    std::map<std::uint64_t, std::optional<FoundName>> settled;
    while (settled.size() < hosts.size()) {
        for (auto &one : questions.settle(HostQuestions::Clock::now()))
            settled[one.key] = std::move(one.name);
        pollfd answer{questions.descriptor(), POLLIN, 0};
        poll(&answer, 1, 5);
    }
    for (std::size_t i = 0; i < hosts.size(); ++i)
        EXPECT_EQ(describe(settled[i]), describe(hosts[i])) << hosts[i].address;
}

// mDNS and LLMNR stay on the link: a host behind the router is asked by NetBIOS alone, and a
// reverse name is never replaced (the reply handling asks only when there is none).
TEST_F(HostQuestionsLab, AskedOnlyByNetBiosBehindARouter)
{
    EXPECT_TRUE(isOnLinkHost(address(names::MdnsHost)));
    EXPECT_FALSE(isOnLinkHost(address(lab::FarHost)));
    EXPECT_EQ(askHostForName(lab::FarHost), std::nullopt);
    EXPECT_EQ(askHostForName("not an address"), std::nullopt);
}

namespace {

// Asks the hosts at once, all at the time point asked, and settles them with that same time
// point, so that no wait is ever over: a question settles only by its answers or refusals.
// Gives what settled, key by key, after at most a few seconds of nothing more coming.
std::map<std::uint64_t, std::optional<FoundName>>
settledWithoutWaiting(const std::vector<std::string> &hosts)
{
    HostQuestions questions;
    const HostQuestions::Clock::time_point asked = HostQuestions::Clock::now();
    for (std::size_t i = 0; i < hosts.size(); ++i)
        questions.ask(i, address(hosts[i]), isOnLinkHost(address(hosts[i])), asked);
    std::map<std::uint64_t, std::optional<FoundName>> settled;
    for (;;) {
        for (auto &one : questions.settle(asked))
            settled[one.key] = std::move(one.name);
        if (settled.size() == hosts.size())
            break;
        pollfd answer{questions.descriptor(), POLLIN, 0};
        if (poll(&answer, 1, 3000) <= 0)
            break;
    }
    return settled;
}

} // namespace

// A host where nothing listens refuses each question with an ICMP port unreachable, which
// settles it; this machine's own addresses and loopback are not asked at all.
TEST_F(HostQuestionsLab, RefusedOrOwnSettlesWithoutAWait)
{
    const std::vector<std::string> hosts = {lab::EchoHost, lab::Client, "127.0.0.5"};
    const auto settled = settledWithoutWaiting(hosts);
    ASSERT_EQ(settled.size(), hosts.size());
    for (const auto &[key, name] : settled)
        EXPECT_EQ(describe(name), "nothing") << hosts[key];
}

// A host that is asked learns the port it was asked from and answers for another host from
// that host's address with every id there is: the other host keeps its own (no) name, asked
// at once with it, or after it, ten times each way.
TEST_F(HostQuestionsLab, AGuesserNamesNoOtherHost)
{
    const std::string guesser = names::hostAt(names::GuesserHost);
    const std::string victim = names::hostAt(names::VictimHost);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        HostQuestions questions;
        const auto now = HostQuestions::Clock::now();
        questions.ask(0, address(guesser), true, now);
        questions.ask(1, address(victim), true, now);
        std::map<std::uint64_t, std::optional<FoundName>> settled;
        while (settled.size() < 2) {
            for (auto &one : questions.settle(HostQuestions::Clock::now()))
                settled[one.key] = std::move(one.name);
            pollfd answer{questions.descriptor(), POLLIN, 0};
            poll(&answer, 1, 5);
        }
        EXPECT_EQ(describe(settled[0]), describe(FoundName{names::GuesserName, NameSource::Mdns}));
        EXPECT_EQ(describe(settled[1]), "nothing");

        EXPECT_EQ(describe(askHostForName(guesser)),
                  describe(FoundName{names::GuesserName, NameSource::Mdns}));
        EXPECT_EQ(describe(askHostForName(victim)), "nothing");
    }
}

namespace {

// Asks the host with a HostQuestions of its own, the parallel engine's way, until it settles.
std::optional<FoundName> askedAlone(const std::string &host, std::optional<CardAddress> card)
{
    HostQuestions questions;
    questions.ask(0, address(host), true, HostQuestions::Clock::now(), card);
    for (;;) {
        for (auto &one : questions.settle(HostQuestions::Clock::now()))
            return std::move(one.name);
        pollfd answer{questions.descriptor(), POLLIN, 0};
        poll(&answer, 1, 5);
    }
}

} // namespace

// Another card on the link listens, sees the question to a host that gives no name of its
// own, and answers it at once with the right port and id from the host's address: the host
// is not named so, asked either way, with the card the sweep found for it or with the
// neighbour entry's. The same answer from the host's own card is taken.
TEST_F(HostQuestionsLab, OnlyTheHostsOwnCardNamesIt)
{
    const std::string victim = names::hostAt(names::VictimHost);
    const CardAddress hostsCard = *cardOfMacText(names::NamedHostsMac);
    const CardAddress forgersCard = *cardOfMacText(names::ForgerMac);
    const char *named = std::getenv("QUILLET_LAB_NAMED");
    const char *forger = std::getenv("QUILLET_LAB_FORGER");
    ASSERT_TRUE(named && forger);

    const std::vector<std::pair<const char *, std::function<std::optional<FoundName>()>>> ways = {
        {"one host at a time, with the card the sweep found",
         [&] { return askHostForName(victim, names::NamedHostsMac); }},
        {"many at once, with the card the sweep found",
         [&] { return askedAlone(victim, hostsCard); }},
        {"many at once, with the neighbour entry's card",
         [&] { return askedAlone(victim, std::nullopt); }},
    };
    struct Sender
    {
        const char *what;
        const char *ns;
        CardAddress card;
        std::optional<FoundName> expected;
    };
    const Sender senders[] = {
        {"another card", forger, forgersCard, std::nullopt},
        {"the host's own card", named, hostsCard, FoundName{names::ForgedName, NameSource::Mdns}},
    };
    for (const auto &[way, ask] : ways) {
        for (const Sender &sender : senders) {
            SCOPED_TRACE(std::string(way) + ", answered by " + sender.what);
            AnswerForger answerer(sender.ns, sender.card, victim, names::ForgedName);
            ASSERT_TRUE(answerer.ready());
            answerer.answerNextQuestion();
            const std::optional<FoundName> found = ask();
            ASSERT_TRUE(answerer.answered());
            EXPECT_EQ(describe(found), describe(sender.expected));
        }
    }
}
