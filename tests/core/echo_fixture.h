#pragma once

#include "core/probe/icmp_client.h"
#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One echo client of the socket kind under test, in the network lab, that keeps every
// reply record it is handed.
class EchoFixture : public testing::TestWithParam<IcmpClient::SocketKind>
{
public:
    static std::string kindName(const testing::TestParamInfo<IcmpClient::SocketKind> &info)
    {
        return info.param == IcmpClient::SocketKind::PingSocket ? "PingSocket" : "RawSocket";
    }

protected:
    void SetUp() override
    {
        if (!lab::present())
            GTEST_SKIP() << "needs the network lab";
        client.onReply = [this](const EchoReply &reply) { replies.push_back(reply); };
    }

    // Pings once and gives the one record that the echo handed over.
    EchoReply pingOnce(const std::string &host, int timeout)
    {
        client.setReceiveTimeout(timeout);
        replies.clear();
        client.ping(host);
        EXPECT_EQ(replies.size(), 1U) << "onReply runs exactly once per echo";
        return replies.empty() ? EchoReply{} : replies.back();
    }

    IcmpClient client{GetParam()};
    std::vector<EchoReply> replies;
};

// Runs the tests of a fixture for both kinds of socket.
#define QUILLET_FOR_BOTH_SOCKET_KINDS(Fixture)                                                     \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        BothSocketKinds, Fixture,                                                                  \
        testing::Values(IcmpClient::SocketKind::PingSocket, IcmpClient::SocketKind::RawSocket),    \
        EchoFixture::kindName)
