#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

// Takes CAP_NET_RAW out of the calling thread's effective capabilities, as for a user
// without it; ping sockets stay open to it through ping_group_range.
inline bool dropRawSocketCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_NET_RAW)].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
    return syscall(SYS_capset, &header, data) == 0;
}

// Gives the calling thread CAP_NET_RAW back, where it is still permitted to it.
inline bool raiseRawSocketCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_NET_RAW)].effective |= CAP_TO_MASK(CAP_NET_RAW);
    return syscall(SYS_capset, &header, data) == 0;
}

// Starts each task on a thread of its own that first drops CAP_NET_RAW, as a session's
// starter: a sweep as a user without the capability makes it. Where the capability cannot
// be dropped the task does not run and cantDrop runs in its place.
inline std::function<std::thread(std::function<void()>)>
startingWithoutRawCapability(std::function<void()> cantDrop = {})
{
    return [cantDrop = std::move(cantDrop)](std::function<void()> task) {
        return std::thread([task = std::move(task), cantDrop] {
            if (dropRawSocketCapability())
                task();
            else if (cantDrop)
                cantDrop();
        });
    };
}
