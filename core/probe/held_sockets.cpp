#include "core/probe/held_sockets.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace {

// The raw ICMP socket under key 0, a packet socket under its interface's index (never 0).
constexpr int RawIcmpKey = 0;

std::mutex &heldLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, int> &held()
{
    static std::map<int, int> sockets;
    return sockets;
}

void hold(int key, int fd)
{
    if (fd < 0)
        return;
    const std::lock_guard lock(heldLock());
    if (!held().emplace(key, fd).second)
        close(fd);
}

int copyOf(int key)
{
    const std::lock_guard lock(heldLock());
    const auto found = held().find(key);
    return found == held().end() ? -1 : fcntl(found->second, F_DUPFD_CLOEXEC, 0);
}

} // namespace

namespace held_sockets {

void holdRawIcmp(int fd)
{
    hold(RawIcmpKey, fd);
}

void holdPacket(int interfaceIndex, int fd)
{
    if (interfaceIndex == RawIcmpKey) {
        close(fd);
        return;
    }
    hold(interfaceIndex, fd);
}

int rawIcmpCopy()
{
    return copyOf(RawIcmpKey);
}

int packetCopy(int interfaceIndex)
{
    return interfaceIndex == RawIcmpKey ? -1 : copyOf(interfaceIndex);
}

} // namespace held_sockets
