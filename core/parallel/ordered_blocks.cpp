#include "core/parallel/ordered_blocks.h"

void handOverBlock(const SweepBlock &block, HandOverQueue &queue)
{
    queue.push(handover::LogLine{sendingLine(static_cast<int>(EchoRequestSize), block.host)});
    if (block.errorLine) {
        queue.push(handover::LogLine{*block.errorLine});
    } else {
        handOverReply(block.reply, block.found, queue);
        if (block.answeredOnlyArp)
            handOverArpOnly(block.host, block.found, block.showArpOnly, queue);
    }
    if (!block.found.claimedBy.empty())
        queue.push(handover::LogLine{conflictLine(block.host, block.found.claimedBy)});
}
