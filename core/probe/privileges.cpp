#include "core/probe/privileges.h"

#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::uint32_t bitOf(int capability)
{
    return 1U << (capability % 32);
}

bool isExecutableFile(const std::string &path)
{
    return access(path.c_str(), X_OK) == 0;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

bool thisThreadHoldsRawCapability()
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0; // the calling thread
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_NET_RAW / 32].effective & bitOf(CAP_NET_RAW)) != 0;
}

bool pingSocketOpens()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::string thisProgramPath()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string installedProbeProgram()
{
    return (std::filesystem::path(folderOf(thisProgramPath())) / QUILLET_PROBE_FROM_BINDIR)
        .lexically_normal()
        .string();
}

std::optional<std::string> probeProgramBesideThisOne()
{
    const std::string self = thisProgramPath();
    if (self.empty())
        return std::nullopt;
    const std::string folder = folderOf(self);
    for (const std::string &candidate :
         {folder + "/" + QUILLET_PROBE_FROM_BINDIR, folder + "/" + ProbeProgramName})
        if (isExecutableFile(candidate))
            return candidate;
    return std::nullopt;
}
