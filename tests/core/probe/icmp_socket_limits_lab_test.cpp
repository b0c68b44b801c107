#include "core/probe/icmp_client.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = IcmpClient::SocketKind;

// What an echo to loopback reports when this process may open no further descriptor.
std::string echoWithoutDescriptors(Kind kind)
{
    rlimit before{};
    getrlimit(RLIMIT_NOFILE, &before);
    const int lowestFree = dup(0);
    close(lowestFree);
    const rlimit none{static_cast<rlim_t>(lowestFree), before.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    std::exception_ptr failure;
    try {
        IcmpClient client(kind);
        client.ping("127.0.0.1");
    } catch (...) {
        failure = std::current_exception();
    }
    // The message is read with the limit lifted: a sanitizer's check of a virtual call
    // needs descriptors of its own.
    setrlimit(RLIMIT_NOFILE, &before);
    if (!failure)
        return "no error";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return error.what();
    }
}

} // namespace

// No descriptor left is no missing permission: the message says what it is, without the
// advice about ping_group_range or setcap. In the lab, where both kinds of socket are open
// to this process, so that the limit is the only reason.
TEST(IcmpSocketLimits, NoDescriptorLeftSaysSoWithoutPermissionAdvice)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    const std::vector<std::pair<Kind, std::string>> cases = {
        {Kind::Automatic, "Cannot open an ICMP socket: Too many open files"},
        {Kind::PingSocket, "Cannot open an ICMP ping socket: Too many open files"},
        {Kind::RawSocket, "Cannot open a raw ICMP socket: Too many open files"},
    };
    for (const auto &[kind, message] : cases)
        EXPECT_EQ(echoWithoutDescriptors(kind), message);
}
