#include "core/lookup/sender_card_filter.h"

#include <linux/filter.h>
#include <sys/socket.h>

#include <cstdint>
#include <iterator>

bool takeOnlyFromCard(int socket, const CardAddress &card)
{
    // The source address sits 6 bytes into the Ethernet header; a load through the link-layer
    // offset fails (and so drops) where the frame had no such header.
    constexpr std::uint32_t SourceAt = static_cast<std::uint32_t>(SKF_LL_OFF) + 6;
    const std::uint32_t firstFour = (std::uint32_t{card[0]} << 24) |
                                    (std::uint32_t{card[1]} << 16) | (std::uint32_t{card[2]} << 8) |
                                    card[3];
    const std::uint32_t lastTwo = (std::uint32_t{card[4]} << 8) | card[5];
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, SourceAt),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, firstFour, 0, 3),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, SourceAt + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, lastTwo, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF), // the whole datagram
        BPF_STMT(BPF_RET | BPF_K, 0),          // dropped
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    return setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) == 0;
}
