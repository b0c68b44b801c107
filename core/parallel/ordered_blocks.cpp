#include "core/parallel/ordered_blocks.h"

void handOverBlock(const SweepBlock &block, HandOverQueue &queue, bool toldOfArp)
{
    queue.push(handover::LogLine{sendingLine(static_cast<int>(EchoRequestSize), block.host)});
    if (block.errorLine) {
        queue.push(handover::LogLine{*block.errorLine});
    } else if (!toldOfArp && !block.found.claimedBy.empty()) {
        FoundLookups found = block.found;
        found.claimedBy.clear();
        handOverReply(block.reply, found, queue);
    } else {
        handOverReply(block.reply, block.found, queue);
        if (block.answeredOnlyArp)
            handOverArpOnly(block.host, block.found, toldOfArp, queue);
    }
    if (toldOfArp && !block.found.claimedBy.empty())
        queue.push(handover::LogLine{conflictLine(block.host, block.found.claimedBy)});
}
