#include "core/probe_client/probe_capability.h"

#include <linux/capability.h>
#include <sys/xattr.h>

#include <cstdint>

bool fileGrantsRawCapability(const std::string &program)
{
    vfs_ns_cap_data data{};
    const ssize_t size = getxattr(program.c_str(), "security.capability", &data, sizeof data);
    if (size < static_cast<ssize_t>(sizeof(std::uint32_t) * 3))
        return false;
    const std::uint32_t magic = data.magic_etc;
    if ((magic & VFS_CAP_FLAGS_EFFECTIVE) == 0)
        return false;
    return (data.data[CAP_TO_INDEX(CAP_NET_RAW)].permitted & CAP_TO_MASK(CAP_NET_RAW)) != 0;
}
