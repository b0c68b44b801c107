// Feeds arbitrary bytes to the reading of a received ARP frame, as a packet socket hands over
// whatever any host of the segment sends.

#include "core/probe/arp_frame.h"
#include "tests/fuzz/fuzz_require.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> frame(data, size);

    // A reply is read exactly when the frame holds a whole Ethernet/IPv4 reply header, and
    // then says what its bytes say.
    const std::uint8_t header[8] = {0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x02};
    const bool isReply = size >= ArpFrameSize && std::memcmp(data, header, sizeof header) == 0;
    const auto reply = readArpReply(frame);
    require(reply.has_value() == isReply);
    if (reply) {
        require(std::memcmp(reply->senderHardware.data(), data + 8, 6) == 0);
        require(std::memcmp(&reply->sender.s_addr, data + 14, 4) == 0);
        require(std::memcmp(reply->targetHardware.data(), data + 18, 6) == 0);
        require(std::memcmp(&reply->target.s_addr, data + 24, 4) == 0);
    }

    // A request built from these bytes is never taken for a reply, and turned into one it
    // reads back as built.
    if (size >= 14) {
        HardwareAddress ours{};
        std::memcpy(ours.data(), data, ours.size());
        in_addr ourAddress{};
        in_addr target{};
        std::memcpy(&ourAddress.s_addr, data + 6, 4);
        std::memcpy(&target.s_addr, data + 10, 4);
        auto request = buildArpRequest(ours, ourAddress, target);
        require(!readArpReply(request));
        request[7] = 2;
        const auto back = readArpReply(request);
        require(back && back->senderHardware == ours && back->sender.s_addr == ourAddress.s_addr &&
                back->target.s_addr == target.s_addr);
    }
    return 0;
}
