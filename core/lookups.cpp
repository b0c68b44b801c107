#include "core/lookups.h"

#include "core/mac_text.h"
#include "core/neighbour_table.h"
#include "core/own_interfaces.h"

#include <array>
#include <optional>
#include <utility>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// Only the strict dotted form, four decimal numbers 0 to 255: anything else is no address,
// even text that the old resolver functions would read as one (such as "10.1").
std::optional<in_addr> parseDottedAddress(const std::string &text)
{
    in_addr value{};
    if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &value) != 1)
        return std::nullopt;
    return value;
}

} // namespace

bool LookupMacAddress(std::string &address)
{
    try {
        const std::optional<in_addr> value = parseDottedAddress(address);
        if (!value || value->s_addr == INADDR_ANY)
            return false;

        // The kernel keeps no neighbour entry for its own addresses; those answer with
        // the hardware address of their interface.
        std::optional<std::vector<std::uint8_t>> hardware = findOwnHardwareAddress(*value);
        if (!hardware)
            hardware = findNeighbourHardwareAddress(*value);
        if (!hardware)
            return false;

        std::optional<std::string> text = macText(*hardware);
        if (!text)
            return false;
        address = std::move(*text);
        return true;
    } catch (...) {
        return false;
    }
}

std::string LookupHostName(const std::string &address)
{
    try {
        const std::optional<in_addr> value = parseDottedAddress(address);
        if (!value)
            return {};

        sockaddr_in host{};
        host.sin_family = AF_INET;
        host.sin_addr = *value;
        std::array<char, NI_MAXHOST> name{};
        if (getnameinfo(reinterpret_cast<const sockaddr *>(&host), sizeof host, name.data(),
                        name.size(), nullptr, 0, NI_NAMEREQD) != 0)
            return {};
        return std::string(name.data());
    } catch (...) {
        return {};
    }
}
