#include "core/parallel/ordered_blocks.h"

void handOverBlock(const SweepBlock &block, HandOverQueue &queue)
{
    queue.push(handover::LogLine{sendingLine(static_cast<int>(EchoRequestSize), block.host)});
    if (block.errorLine)
        queue.push(handover::LogLine{*block.errorLine});
    else
        handOverReply(block.reply, block.found, queue);
}
