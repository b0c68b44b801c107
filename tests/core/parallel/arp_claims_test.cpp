#include "core/parallel/arp_claims.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

in_addr address(const char *text)
{
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

std::string card(int n)
{
    char text[18];
    std::snprintf(text, sizeof text, "02-1A-00-00-%02X-%02X", n >> 8, n & 0xFF);
    return text;
}

} // namespace

// The second card to answer makes a conflict once; a card that answers again adds nothing; a
// flood from thousands of cards keeps a few and counts the rest.
TEST(ArpClaimBook, AConflictIsToldOnceAndAFloodStaysSmall)
{
    using Clock = ArpClaimBook::Clock;
    ArpClaimBook book;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
    const in_addr claimed = address("198.18.0.66");
    EXPECT_EQ(book.first(claimed, 7, card(1), until), 1u);
    EXPECT_FALSE(book.another(claimed, card(1)).claims);
    EXPECT_FALSE(book.another(address("198.18.0.67"), card(2)).claims);

    const ArpClaimBook::Another second = book.another(claimed, card(2));
    ASSERT_TRUE(second.claims);
    EXPECT_TRUE(second.newConflict);
    EXPECT_EQ(second.block, 7u);
    EXPECT_EQ(second.claims->text(), card(1) + ", " + card(2));

    ArpClaimBook::Another last;
    for (int n = 3; n <= 5000; ++n) {
        last = book.another(claimed, card(n));
        EXPECT_FALSE(last.newConflict);
    }
    ASSERT_TRUE(last.claims);
    EXPECT_EQ(last.claims->text(),
              card(1) + ", " + card(2) + ", " + card(3) + ", " + card(4) + " and 4996 more");

    // Once its request can no longer be answered, the address is forgotten.
    book.forget(until + std::chrono::milliseconds(1));
    EXPECT_FALSE(book.another(claimed, card(9999)).claims);
}

// One card that answers for every address asked (proxy ARP) shows in its count.
TEST(ArpClaimBook, CountsTheAddressesEachCardAnsweredFor)
{
    ArpClaimBook book;
    const auto until = ArpClaimBook::Clock::now();
    std::uint64_t most = 0;
    for (int n = 1; n <= 300; ++n) {
        most = book.first(
            address(("198.18." + std::to_string(n / 256) + "." + std::to_string(n % 256)).c_str()),
            static_cast<std::uint64_t>(n), card(1), until);
    }
    EXPECT_EQ(most, 300u);
    EXPECT_EQ(book.first(address("198.19.0.1"), 301, card(2), until), 1u);
}
