#include "core/probe/arp_reply_filter.h"

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Loads are big-endian, so the values compared are in host order.
constexpr std::uint32_t HardwareEthernet = 1;
constexpr std::uint32_t ProtocolIpv4 = 0x0800;
constexpr std::uint32_t AddressLengths = 0x0604; // 6-byte hardware, 4-byte IPv4 addresses
constexpr std::uint32_t OperationReply = 2;
constexpr std::uint32_t TargetAddressAt = 24;
constexpr std::uint32_t KeepBytes = std::numeric_limits<std::uint32_t>::max();

sock_filter statement(std::uint16_t code, std::uint32_t value)
{
    return sock_filter{code, 0, 0, value};
}

sock_filter jumpIfEqual(std::uint32_t value, std::size_t ifEqual, std::size_t ifNot)
{
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint8_t>(ifEqual),
                       static_cast<std::uint8_t>(ifNot), value};
}

} // namespace

std::vector<sock_filter> arpReplyFilter(std::span<const in_addr> ourAddresses)
{
    // A jump skips at most 255 instructions: with more addresses than fit, any target passes
    // the filter, and the sweep's own checks still judge each reply.
    const std::size_t addresses = ourAddresses.size() <= 200 ? ourAddresses.size() : 0;
    // Four loads and checks of the fixed fields, the load of the target address and one check
    // per address, then the keep and, last, the drop. A jump counts from the next instruction.
    const std::size_t keep = 8 + (addresses > 0 ? 1 + addresses : 0);
    const std::size_t drop = keep + 1;
    std::vector<sock_filter> program;
    const auto check = [&](std::uint32_t at, std::uint32_t value) {
        program.push_back(statement(BPF_LD | BPF_H | BPF_ABS, at));
        program.push_back(jumpIfEqual(value, 0, drop - (program.size() + 1)));
    };
    check(0, HardwareEthernet);
    check(2, ProtocolIpv4);
    check(4, AddressLengths);
    check(6, OperationReply);
    if (addresses > 0) {
        program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, TargetAddressAt));
        for (std::size_t i = 0; i < addresses; ++i) {
            const std::size_t next = program.size() + 1;
            const bool last = i + 1 == addresses;
            program.push_back(
                jumpIfEqual(ntohl(ourAddresses[i].s_addr), keep - next, last ? drop - next : 0));
        }
    }
    program.push_back(statement(BPF_RET | BPF_K, KeepBytes));
    program.push_back(statement(BPF_RET | BPF_K, 0));
    return program;
}
