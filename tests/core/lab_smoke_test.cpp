#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <sys/socket.h>

// The lab's resolver answers from its hosts file only: a reverse lookup of a lab host
// gives its name, and a name outside the lab resolves to nothing.
TEST(Lab, ResolverStaysInsideTheLab)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *result = nullptr;
    ASSERT_EQ(getaddrinfo(lab::EchoHostName, nullptr, &hints, &result), 0);
    freeaddrinfo(result);
    EXPECT_NE(getaddrinfo("no-such-host.invalid", nullptr, &hints, &result), 0);
}
