#include "core/parallel/ordered_blocks.h"

#include "core/sweep/reply_handling.h"

void handOverBlock(const SweepBlock &block, int packetSize, const LookupOptions &options,
                   HandOverQueue &queue)
{
    queue.push(handover::LogLine{sendingLine(packetSize, block.host)});
    if (block.errorLine) {
        queue.push(handover::LogLine{*block.errorLine});
        return;
    }
    const NeighbourLookups found{
        [&block](std::string &address) {
            if (block.macFound)
                address = block.mac;
            return block.macFound;
        },
        [&block](const std::string &) { return block.name; },
    };
    handOverReply(block.reply, options, queue, found);
}
