#include "core/probe_service/job_sockets.h"

#include "core/lookup/route_map.h"
#include "core/parallel/address_path.h"
#include "core/probe/arp_socket.h"
#include "core/probe/icmp_socket.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <variant>

namespace {

// Without a capability in any set, none can come back; the probe starts no program either.
bool dropEveryCapability()
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    return syscall(SYS_capset, &header, sets) == 0;
}

} // namespace

bool holdJobSocketsThenDropCapabilities(const probe_link::Job &job)
{
    // Either may fail (no capability at all): the job then goes as far as it can without.
    IcmpSocket::holdRawSocket();
    if (const auto *sweep = std::get_if<probe_link::SweepJobMessage>(&job)) {
        // A sequential sweep too: it may be handed to the parallel engine halfway.
        for (const int interfaceIndex : RouteMap::read().onLinkInterfacesMeeting(sweep->range))
            if (arpInterface(interfaceIndex))
                ArpSocket::hold(interfaceIndex);
    }
    return dropEveryCapability();
}
