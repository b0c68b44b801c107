#include "core/lookup/route_netlink.h"

#include <cerrno>
#include <vector>

#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t MessageHeaderLength = NLMSG_ALIGN(sizeof(nlmsghdr));
constexpr std::size_t AttributeHeaderLength = RTA_ALIGN(sizeof(rtattr));
constexpr std::uint32_t DumpSequence = 1; // each dump has a socket of its own

// Closes the socket on every way out of a dump.
class Socket
{
public:
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    ~Socket()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

bool sendRequest(int socket, std::uint16_t requestType, std::uint16_t flags,
                 std::span<const std::byte> body)
{
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(MessageHeaderLength + body.size());
    header.nlmsg_type = requestType;
    header.nlmsg_flags = flags;
    header.nlmsg_seq = DumpSequence;

    std::vector<std::byte> request(header.nlmsg_len);
    std::memcpy(request.data(), &header, sizeof header);
    if (!body.empty())
        std::memcpy(request.data() + MessageHeaderLength, body.data(), body.size());

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = sendto(socket, request.data(), request.size(), 0,
                      reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(request.size());
}

// Receives one datagram from the kernel into buffer, grown to the datagram's size, so that
// no message is cut off. Returns its length, or nothing on a socket error.
std::optional<std::size_t> receiveFromKernel(int socket, std::vector<std::byte> &buffer)
{
    for (;;) {
        const ssize_t waiting = recv(socket, buffer.data(), buffer.size(), MSG_PEEK | MSG_TRUNC);
        if (waiting < 0 && errno == EINTR)
            continue;
        if (waiting <= 0)
            return std::nullopt;
        if (static_cast<std::size_t>(waiting) > buffer.size())
            buffer.resize(static_cast<std::size_t>(waiting));

        sockaddr_nl sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received = recvfrom(socket, buffer.data(), buffer.size(), 0,
                                          reinterpret_cast<sockaddr *>(&sender), &senderLength);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return std::nullopt;
        if (senderLength == sizeof sender && sender.nl_pid == 0)
            return static_cast<std::size_t>(received);
        // Not from the kernel: not part of the dump.
    }
}

// The error code that an NLMSG_DONE or NLMSG_ERROR message carries, 0 for none.
int carriedError(std::span<const std::byte> payload)
{
    int error = 0;
    if (payload.size() >= sizeof error)
        std::memcpy(&error, payload.data(), sizeof error);
    return error;
}

} // namespace

DumpState visitDumpDatagram(std::span<const std::byte> datagram, const RouteMessageVisitor &visit)
{
    while (datagram.size() >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, datagram.data(), sizeof header);
        if (header.nlmsg_len < MessageHeaderLength || header.nlmsg_len > datagram.size())
            return DumpState::Failed;
        const auto payload =
            datagram.subspan(MessageHeaderLength, header.nlmsg_len - MessageHeaderLength);

        if (header.nlmsg_seq == DumpSequence) {
            switch (header.nlmsg_type) {
            case NLMSG_NOOP:
                break;
            case NLMSG_DONE:
                return carriedError(payload) == 0 ? DumpState::Finished : DumpState::Failed;
            case NLMSG_ERROR:
            case NLMSG_OVERRUN:
                return DumpState::Failed;
            default:
                if (!visit(header.nlmsg_type, payload))
                    return DumpState::Finished;
            }
        }

        const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
        if (step >= datagram.size())
            break;
        datagram = datagram.subspan(step);
    }
    return DumpState::Going;
}

bool dumpRouteTable(std::uint16_t requestType, std::span<const std::byte> body,
                    const RouteMessageVisitor &visit)
{
    const Socket socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.descriptor() < 0 ||
        !sendRequest(socket.descriptor(), requestType, NLM_F_REQUEST | NLM_F_DUMP, body))
        return false;

    std::vector<std::byte> buffer(16384);
    for (;;) {
        const std::optional<std::size_t> length = receiveFromKernel(socket.descriptor(), buffer);
        if (!length)
            return false;
        const DumpState state = visitDumpDatagram(std::span(buffer).first(*length), visit);
        if (state != DumpState::Going)
            return state == DumpState::Finished;
    }
}

bool askRouteTable(std::uint16_t requestType, std::span<const std::byte> body,
                   const RouteMessageVisitor &visit)
{
    const Socket socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.descriptor() < 0 ||
        !sendRequest(socket.descriptor(), requestType, NLM_F_REQUEST, body))
        return false;
    std::vector<std::byte> buffer(4096);
    const std::optional<std::size_t> length = receiveFromKernel(socket.descriptor(), buffer);
    return length &&
           visitDumpDatagram(std::span(buffer).first(*length), visit) != DumpState::Failed;
}

void forEachRouteAttribute(std::span<const std::byte> attributes,
                           const RouteAttributeVisitor &visit)
{
    while (attributes.size() >= sizeof(rtattr)) {
        rtattr header;
        std::memcpy(&header, attributes.data(), sizeof header);
        if (header.rta_len < AttributeHeaderLength || header.rta_len > attributes.size())
            return;
        visit(header.rta_type,
              attributes.subspan(AttributeHeaderLength, header.rta_len - AttributeHeaderLength));

        const std::size_t step = RTA_ALIGN(header.rta_len);
        if (step >= attributes.size())
            return;
        attributes = attributes.subspan(step);
    }
}
