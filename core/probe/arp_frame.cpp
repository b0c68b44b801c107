#include "core/probe/arp_frame.h"

#include "core/probe/big_endian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t HardwareEthernet = 1;
constexpr std::uint16_t ProtocolIpv4 = 0x0800;
constexpr std::uint8_t HardwareLength = 6;
constexpr std::uint8_t ProtocolLength = 4;
constexpr std::uint16_t OperationRequest = 1;
constexpr std::uint16_t OperationReply = 2;

// Where each field starts.
constexpr std::size_t SenderHardwareAt = 8;
constexpr std::size_t SenderAddressAt = 14;
constexpr std::size_t TargetHardwareAt = 18;
constexpr std::size_t TargetAddressAt = 24;

} // namespace

std::array<std::uint8_t, ArpFrameSize> buildArpRequest(const HardwareAddress &ourHardware,
                                                       const in_addr &ourAddress,
                                                       const in_addr &target)
{
    std::array<std::uint8_t, ArpFrameSize> frame{};
    writeBigEndian16(frame, 0, HardwareEthernet);
    writeBigEndian16(frame, 2, ProtocolIpv4);
    frame[4] = HardwareLength;
    frame[5] = ProtocolLength;
    writeBigEndian16(frame, 6, OperationRequest);
    std::copy(ourHardware.begin(), ourHardware.end(), frame.begin() + SenderHardwareAt);
    // in_addr is in network order already, as the frame wants it.
    std::memcpy(frame.data() + SenderAddressAt, &ourAddress.s_addr, ProtocolLength);
    std::memcpy(frame.data() + TargetAddressAt, &target.s_addr, ProtocolLength);
    return frame;
}

std::optional<ArpReply> readArpReply(std::span<const std::uint8_t> frame)
{
    if (frame.size() < ArpFrameSize)
        return std::nullopt;
    if (readBigEndian16(frame, 0) != HardwareEthernet ||
        readBigEndian16(frame, 2) != ProtocolIpv4 || frame[4] != HardwareLength ||
        frame[5] != ProtocolLength || readBigEndian16(frame, 6) != OperationReply)
        return std::nullopt;
    ArpReply reply;
    std::copy_n(frame.begin() + SenderHardwareAt, HardwareLength, reply.senderHardware.begin());
    std::memcpy(&reply.sender.s_addr, frame.data() + SenderAddressAt, ProtocolLength);
    std::copy_n(frame.begin() + TargetHardwareAt, HardwareLength, reply.targetHardware.begin());
    std::memcpy(&reply.target.s_addr, frame.data() + TargetAddressAt, ProtocolLength);
    return reply;
}

bool couldBeAHostsCard(const HardwareAddress &hardware, const HardwareAddress &ours)
{
    const bool multicast = (hardware[0] & 0x01) != 0; // broadcast among them
    const bool zero = std::ranges::all_of(hardware, [](std::uint8_t byte) { return byte == 0; });
    return !multicast && !zero && hardware != ours;
}
