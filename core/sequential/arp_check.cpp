#include "core/sequential/arp_check.h"

#include "core/lookup/mac_text.h"
#include "core/lookup/route_to_host.h"
#include "core/probe/arp_frame.h"
#include "core/probe/arp_socket.h"

#include <poll.h>

#include <algorithm>
#include <array>

namespace {

using Clock = std::chrono::steady_clock;

// One host, asked once: as many requests as a lossy link needs, spread over the wait as the
// kernel spreads its own, so that one lost request or answer does not hide the host.
constexpr int Requests = 3;

} // namespace

ArpCheck checkByArp(const in_addr &target, std::chrono::milliseconds wait)
{
    const std::optional<RouteToHost> route = findRouteToHost(target);
    if (!route || !route->source || (route->gateway && route->gateway->s_addr != target.s_addr))
        return {};
    std::optional<ArpSocket> socket;
    try {
        socket.emplace(route->interfaceIndex);
    } catch (const ArpSocketUnavailable &) {
        return {}; // without CAP_NET_RAW
    }
    const std::optional<HardwareAddress> ours = socket->hardwareAddress();
    if (!ours)
        return {};
    const std::array<in_addr, 1> sources{*route->source};
    socket->keepOnlyRepliesTo(sources);
    const auto request = buildArpRequest(*ours, *route->source, target);

    ArpCheck check{true, std::nullopt};
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + wait;
    const Clock::duration spacing = std::chrono::duration_cast<Clock::duration>(wait) / Requests;
    int sent = 0;
    for (Clock::time_point now = start; now <= deadline; now = Clock::now()) {
        if (sent < Requests && now >= start + spacing * sent) {
            socket->trySendBroadcast(request);
            ++sent;
        }
        while (const auto frame = socket->receiveNow()) {
            const std::optional<ArpReply> reply = readArpReply(frame->bytes);
            if (reply && frame->toThisHost && reply->sender.s_addr == target.s_addr &&
                reply->target.s_addr == route->source->s_addr &&
                couldBeAHostsCard(reply->senderHardware, *ours)) {
                check.mac = macText(reply->senderHardware);
                return check;
            }
        }
        const Clock::time_point next =
            std::min(deadline, sent < Requests ? start + spacing * sent : deadline);
        const auto sleep = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        pollfd watched{socket->descriptor(), POLLIN, 0};
        poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(sleep.count(), 1)));
    }
    return check;
}
