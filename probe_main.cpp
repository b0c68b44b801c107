// quillet-probe: the one part of Quillet that may hold CAP_NET_RAW. The window starts it for
// a sweep or a "Ping Host" that needs raw ICMP or ARP on a link, gives it one job over its
// standard input and reads what it finds on its standard output. It loads no plugins and
// reads nothing from its environment, which it clears before anything else; it keeps no
// capability but CAP_NET_RAW, and that only until it has opened the sockets of its job, before
// it reads a packet. It gives whoever runs it no more than echoes and ARP requests for the
// addresses of one job, at most at the engines' own paces, whatever the job asks.
#include "core/probe_service/probe_service.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The window gives the probe one end of a socket pair as input and output; a terminal or a
// file there means somebody started it by hand.
bool isChannel(int fd)
{
    struct stat status = {};
    return fstat(fd, &status) == 0 && (S_ISSOCK(status.st_mode) || S_ISFIFO(status.st_mode));
}

// Keeps CAP_NET_RAW, where the file gave it, and nothing else; and nothing for programs the
// probe might start (it starts none).
bool keepOnlyRawCapability()
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, sets) != 0)
        return false;
    auto &rawSet = sets[CAP_NET_RAW / 32];
    const std::uint32_t raw = 1U << (CAP_NET_RAW % 32);
    const bool holdsRaw = (rawSet.permitted & raw) != 0;
    for (auto &set : sets)
        set = {};
    if (holdsRaw) {
        rawSet.permitted = raw;
        rawSet.effective = raw;
    }
    return syscall(SYS_capset, &header, sets) == 0;
}

} // namespace

int main()
{
    clearenv();
    // Descriptors the starter left open are not ours to use.
    close_range(STDERR_FILENO + 1, ~0U, 0);
    if (fcntl(STDERR_FILENO, F_GETFD) < 0)
        open("/dev/null", O_WRONLY); // takes descriptor 2, so no error goes into a socket
    if (!isChannel(STDIN_FILENO) || !isChannel(STDOUT_FILENO)) {
        std::fputs("quillet-probe: started by Quillet only, with a job on its input\n", stderr);
        return static_cast<int>(ProbeExit::Refused);
    }
    std::signal(SIGPIPE, SIG_IGN); // a window that went away ends a write, not the probe
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !keepOnlyRawCapability()) {
        std::fputs("quillet-probe: cannot drop privileges\n", stderr);
        return static_cast<int>(ProbeExit::CannotDropPrivileges);
    }
    const ProbeExit result = serveProbeJob(STDIN_FILENO, STDOUT_FILENO);
    switch (result) {
    case ProbeExit::Refused:
        std::fputs("quillet-probe: the job was refused\n", stderr);
        break;
    case ProbeExit::CannotDropPrivileges:
        std::fputs("quillet-probe: cannot drop privileges\n", stderr);
        break;
    case ProbeExit::CannotRun:
        std::fputs("quillet-probe: cannot run the job\n", stderr);
        break;
    case ProbeExit::Done:
    case ProbeExit::WindowGone:
        break;
    }
    return static_cast<int>(result);
}
