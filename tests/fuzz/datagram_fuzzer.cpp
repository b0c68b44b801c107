// Feeds arbitrary bytes to the parsing of a received datagram: the IPv4 header that a raw
// socket hands over, the echo header inside it, and the checksum of an echo request.

#include "core/probe/icmp_packet.h"
#include "tests/fuzz/fuzz_require.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::uint16_t bigEndian16(const std::uint8_t *bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> datagram(data, size);

    // The ICMP message is what follows the IPv4 header, or nothing when there is no
    // well-formed header: version 4 and a header length of 20 bytes or more that fits.
    const auto message = icmpMessageOfDatagram(datagram);
    const std::size_t headerSize = size > 0 ? static_cast<std::size_t>(data[0] & 0x0F) * 4 : 0;
    const bool wellFormed =
        size >= 20 && data[0] >> 4 == 4 && headerSize >= 20 && headerSize <= size;
    if (wellFormed) {
        require(message.size() == size - headerSize);
        require(message.empty() || message.data() == data + headerSize);
    } else {
        require(message.empty());
    }

    // The echo header is there exactly when the message has room for it, and holds its
    // bytes as they stand.
    const auto header = readEchoHeader(message);
    require(header.has_value() == (message.size() >= IcmpEchoHeaderSize));
    if (header) {
        require(header->type == message[0] && header->code == message[1]);
        require(header->identifier == bigEndian16(&message[4]));
        require(header->sequence == bigEndian16(&message[6]));
    }

    // A request built around these bytes as its payload sums to zero with its checksum in
    // place, and reads back as the request it was written as.
    if (size >= 4) {
        const std::uint16_t identifier = bigEndian16(data);
        const std::uint16_t sequence = bigEndian16(data + 2);
        std::vector<std::uint8_t> request(IcmpEchoHeaderSize + size - 4);
        std::memcpy(request.data() + IcmpEchoHeaderSize, data + 4, size - 4);
        writeEchoRequestHeader(request, identifier, sequence);
        require(internetChecksum(request) == 0);
        const auto written = readEchoHeader(request);
        require(written && written->type == IcmpEchoRequest && written->code == 0 &&
                written->identifier == identifier && written->sequence == sequence);
        require(std::memcmp(request.data() + IcmpEchoHeaderSize, data + 4, size - 4) == 0);
    }
    return 0;
}
