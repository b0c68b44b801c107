#include "core/probe/whole_write.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

bool writeWhole(int descriptor, std::string_view bytes)
{
    bool socket = true;
    while (!bytes.empty()) {
        const ssize_t written = socket
                                    ? ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                    : ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOTSOCK && socket) {
                socket = false;
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
