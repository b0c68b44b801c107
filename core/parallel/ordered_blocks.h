#pragma once

#include "core/probe/icmp_client.h"
#include "core/sweep/handover_queue.h"
#include "core/sweep/reply_handling.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// What one address of a parallel sweep has to show: the same lines and row as the
// sequential sweep writes for it, gathered until the address is settled.
struct SweepBlock
{
    std::string host;                     // as written in the sending line
    std::optional<std::string> errorLine; // an echo that could not be made
    bool echoSettled = false;
    EchoReply reply;    // byte count 0 until an answer came
    FoundLookups found; // what the lookups found, as the options asked when it answered
    bool namePending = false;
    // Asked by ARP: the MAC text of the first true reply (empty when it named none), and
    // whether the echo that the reply lets go out is still to be sent.
    std::optional<std::string> linkMac;
    bool echoToSend = false;
    int resends = 0; // echoes sent again after its link dropped packets
    // When the address's first packet went out: a neighbour entry that its host confirmed
    // before then is one from before this sweep.
    std::optional<std::chrono::steady_clock::time_point> firstSent;
    // The echo found no answer but the host answered ARP, with the MAC in found.mac.
    bool answeredOnlyArp = false;

    bool complete() const { return echoSettled && !namePending; }
};

// The blocks of the addresses sent and not yet shown, in range order. A block goes to the
// user interface only when every block before it has gone, so the log and the table read
// as if the addresses had been handled one after another.
class OrderedBlocks
{
public:
    std::uint64_t add(std::string host)
    {
        blocks_.push_back(SweepBlock{});
        blocks_.back().host = std::move(host);
        return firstBlock_ + blocks_.size() - 1;
    }

    SweepBlock &at(std::uint64_t index) { return blocks_[index - firstBlock_]; }
    // Whether the block has gone to the user interface already.
    bool shown(std::uint64_t index) const { return index < firstBlock_; }
    // The oldest block not yet shown; only while there is one.
    const SweepBlock &front() const { return blocks_.front(); }

    // Hands every complete block at the front to show, oldest first.
    template <class Show> void release(Show &&show)
    {
        while (!blocks_.empty() && blocks_.front().complete()) {
            show(blocks_.front());
            blocks_.pop_front();
            ++firstBlock_;
        }
    }

    // Whether the oldest block not yet shown waits for nothing but its name.
    bool frontWaitsForName() const
    {
        return !blocks_.empty() && blocks_.front().echoSettled && blocks_.front().namePending;
    }

    bool empty() const { return blocks_.empty(); }
    std::size_t size() const { return blocks_.size(); }

private:
    std::deque<SweepBlock> blocks_;
    std::uint64_t firstBlock_ = 0;
};

// Hands one block over as the sequential sweep would: its sending line, then its error or
// its reply lines and row, with the lookups' results found earlier; then what ARP told of
// it, when the options ask to be told (toldOfArp): that it answered ARP only, that more than
// one card claimed it (a line, and a mark on its row). Else exactly what it always was.
void handOverBlock(const SweepBlock &block, HandOverQueue &queue, bool toldOfArp);
