#include "core/lookup/lookups.h"

#include "core/lookup/mac_text.h"
#include "core/lookup/name_text.h"
#include "core/lookup/neighbour_table.h"
#include "core/lookup/own_interfaces.h"
#include "core/probe/host_address.h"

#include <array>
#include <optional>
#include <utility>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// The lookups take an address only as a reply carries it, the dotted text that addressText
// writes: "198.018.0.2" or "10.1" are no address here, although the echo client or the old
// resolver functions would take them as one.
std::optional<in_addr> replyAddress(const std::string &text)
{
    const std::optional<in_addr> value = parseDottedAddress(text);
    if (!value || addressText(*value) != text)
        return std::nullopt;
    return value;
}

} // namespace

bool lookUpMacAddress(std::string &address)
{
    try {
        const std::optional<in_addr> value = replyAddress(address);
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

std::optional<std::string> lookUpArpAnswer(const std::string &address,
                                           std::chrono::milliseconds within)
{
    try {
        const std::optional<in_addr> value = replyAddress(address);
        if (!value || value->s_addr == INADDR_ANY)
            return std::nullopt;
        const auto hardware = findNeighbourAnsweredWithin(*value, within);
        return hardware ? macText(*hardware) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

std::string lookUpHostName(const std::string &address)
{
    try {
        const std::optional<in_addr> value = replyAddress(address);
        if (!value)
            return {};

        sockaddr_in host{};
        host.sin_family = AF_INET;
        host.sin_addr = *value;
        std::array<char, NI_MAXHOST> name{};
        if (getnameinfo(reinterpret_cast<const sockaddr *>(&host), sizeof host, name.data(),
                        name.size(), nullptr, 0, NI_NAMEREQD) != 0)
            return {};
        std::string found(name.data());
        return isShowableName(found) ? found : std::string();
    } catch (...) {
        return {};
    }
}
