#include "core/lookup/dns_ptr.h"
#include "core/lookup/netbios_status.h"

#include "tests/lab/name_answers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using lab::names::DnsCraft;
using lab::names::NetBiosCraft;

namespace {

in_addr address(const char *text)
{
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

constexpr std::uint16_t Id = 0x1234;

} // namespace

TEST(PtrQuery, AsksForTheReverseNameWithoutRecursion)
{
    EXPECT_EQ(reverseName(address("198.18.5.4")), "4.5.18.198.in-addr.arpa");
    const auto query = ptrQuery(address("198.18.5.4"), Id);
    ASSERT_GE(query.size(), 12u);
    EXPECT_EQ(query[0], 0x12);
    EXPECT_EQ(query[1], 0x34);
    EXPECT_EQ(query[2] & 0x81, 0) << "a query, no recursion asked";
}

// Every answer comes from a host nobody vouches for: only the true one gives a name.
TEST(PtrAnswerName, TakesTheTrueAnswerAndRefusesEveryCraftedOne)
{
    const in_addr asked = address("198.18.5.4");
    const auto query = ptrQuery(asked, Id);
    for (int c = 0; c < static_cast<int>(DnsCraft::Count); ++c) {
        const auto craft = static_cast<DnsCraft>(c);
        const auto answer = lab::names::dnsAnswer(query, "all-mdns.local", craft);
        ASSERT_FALSE(answer.empty());
        const std::optional<std::string> name = ptrAnswerName(answer, asked, Id);
        if (craft == DnsCraft::Correct)
            EXPECT_EQ(name, "all-mdns.local");
        else
            EXPECT_EQ(name, std::nullopt) << "craft " << c;
    }
    // The true answer, but to a question about another address or with another id.
    const auto answer = lab::names::dnsAnswer(query, "all-mdns.local", DnsCraft::Correct);
    EXPECT_EQ(ptrAnswerName(answer, address("198.18.5.5"), Id), std::nullopt);
    EXPECT_EQ(ptrAnswerName(answer, asked, Id + 1), std::nullopt);
    EXPECT_EQ(ptrAnswerName({}, asked, Id), std::nullopt);
}

TEST(WorkstationName, TakesTheUniqueWorkstationNameAndRefusesEveryCraftedAnswer)
{
    const auto request = nodeStatusRequest(Id);
    ASSERT_EQ(request.size(), 50u);
    for (int c = 0; c < static_cast<int>(NetBiosCraft::Count); ++c) {
        const auto craft = static_cast<NetBiosCraft>(c);
        const auto answer = lab::names::netBiosAnswer(request, "ALL-NETBIOS", craft);
        ASSERT_FALSE(answer.empty());
        const std::optional<std::string> name = workstationName(answer, Id);
        if (craft == NetBiosCraft::Correct)
            EXPECT_EQ(name, "ALL-NETBIOS");
        else
            EXPECT_EQ(name, std::nullopt) << "craft " << c;
    }
    const auto answer = lab::names::netBiosAnswer(request, "ALL-NETBIOS", NetBiosCraft::Correct);
    EXPECT_EQ(workstationName(answer, Id + 1), std::nullopt);
    EXPECT_EQ(workstationName(request, Id), std::nullopt) << "a request is no answer";
    for (std::size_t size = 0; size < answer.size(); size += 7)
        EXPECT_EQ(workstationName({answer.data(), size}, Id), std::nullopt) << size;
}
