#include "core/probe/host_address.h"
#include "core/probe/icmp_packet.h"
#include "core/probe/icmp_socket.h"

#include "tests/lab/lab_hosts.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

// A reply read long after it came carries the time the kernel took it in, so an echo whose
// reader was held up is still judged by when its reply came.
TEST(ArrivalTime, IsWhenTheKernelTookTheReplyInNotWhenItWasRead)
{
    if (!lab::present())
        GTEST_SKIP() << "needs the network lab";
    for (const SocketKind kind : {SocketKind::PingSocket, SocketKind::RawSocket}) {
        IcmpSocket socket(kind);
        std::array<std::uint8_t, 56> request{};
        fillEchoPayload(request);
        // The kernel switches its receive stamps on a moment after the first socket asks
        // for them (until then it stamps at reading): one echo first, taken in and dropped.
        writeEchoRequestHeader(request, socket.identifier(), 1);
        socket.send(*parseDottedAddress(lab::EchoHost), request);
        ASSERT_TRUE(socket.waitReadable(1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(socket.receiveNow());

        writeEchoRequestHeader(request, socket.identifier(), 2);
        const auto sent = std::chrono::steady_clock::now();
        socket.send(*parseDottedAddress(lab::EchoHost), request);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));

        const auto reply = socket.receiveNow();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(answersEchoRequest(reply->icmp, request, socket.kernelChecks()));
        EXPECT_GE(reply->arrived, sent);
        EXPECT_LT(reply->arrived - sent, std::chrono::milliseconds(300));
    }
}
