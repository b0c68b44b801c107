#pragma once

#include "core/lookup/host_questions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The changes a worker hands to the user interface, applied there in the order given.
namespace handover {

struct LogLine
{
    std::string text;
};

// A new row at the end of the results table; cells refer to it by its id. A host that
// answered the echo comes with the echo's round trip; one that answered only ARP without.
struct RowAdded
{
    std::uint64_t row;
    std::string caption;
    std::optional<std::uint32_t> roundTripMs = {};
};

// The cells of a row after its caption. Each value is the cell's column in the results
// table, whose column 0 holds the caption.
enum class Cell
{
    MacAddress = 1,
    HostName = 2,
};

constexpr int column(Cell cell)
{
    return static_cast<int>(cell);
}

// Every reply that adds a row fills all its cells, this one last: once it is set, nothing
// more comes for that row.
inline constexpr Cell LastCellOfRow = Cell::HostName;

// Text for one cell of a row added before.
struct CellSet
{
    std::uint64_t row;
    Cell cell;
    std::string text;
};

// The host name of a row came from the host itself, by the protocol given, not from the
// resolver; comes just before that name's cell. A name from the resolver has none.
struct NameFrom
{
    std::uint64_t row;
    NameSource source;
};

// What a row is beside its texts, for the table to show in a way that a screen reader reads.
enum class RowMark
{
    AnswersOnlyArp,  // answered ARP, not the echo
    AddressConflict, // more than one card answered ARP for the address
};

// A mark on a row added before, handed over before its last cell. detail: for a conflict,
// every card that claimed the address ("02-1A-00-00-00-06, 02-1A-00-00-00-66").
struct RowMarked
{
    std::uint64_t row;
    RowMark mark;
    std::string detail;
};

// How a sweep's worker ended.
enum class SweepEnd
{
    WentThrough,  // through its whole range
    CouldNotSend, // before its first echo: no socket, no thread, no probe program
    SocketBroke,  // its socket failed on the way: every address after would have failed too
};

// A sweep's worker ended, as how says; the window may return to idle.
struct SweepEnded
{
    SweepEnd how = SweepEnd::WentThrough;
};

using Change = std::variant<LogLine, RowAdded, CellSet, NameFrom, RowMarked, SweepEnded>;

} // namespace handover

// The user interface takes what was handed over at most once per this interval. In between
// the queue fills without waking anyone, so a fast sweep costs the worker one wake-up per
// interval rather than one per line; a screen would not show more anyway.
inline constexpr std::chrono::milliseconds HandOverInterval{20};

// A first-in-first-out queue from any thread to the user interface. Pushing never waits for
// the user interface: it only appends under a short lock. The wake-up runs once each time
// the queue goes from empty to non-empty, so the user interface is woken once per batch
// rather than once per change.
class HandOverQueue
{
public:
    using WakeUp = std::function<void()>;

    // The wake-up runs on the pushing thread while the queue's lock is held, so it must only
    // post a notification. Once setWakeUp({}) returns, no wake-up runs any more.
    void setWakeUp(WakeUp wakeUp);

    void push(handover::Change change);

    // From now on a push waits while this many changes or more wait to be taken, until
    // takeAll() makes room or releaseHeldPushes(): for a taker that may stop taking for a while
    // (the probe program, whose window may not read), so that the worker pauses, sends
    // included, rather than the queue growing without bound; nothing is dropped. By default a
    // push never waits.
    void holdPushesAt(std::size_t changes);
    // Pushes never wait again, and those waiting go on.
    void releaseHeldPushes();

    // Everything handed over so far, oldest first.
    std::vector<handover::Change> takeAll();

    // A fresh id for a row that is about to be handed over.
    std::uint64_t newRowId();

private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::size_t heldAt_ = std::numeric_limits<std::size_t>::max();
    std::vector<handover::Change> changes_;
    WakeUp wakeUp_;
    std::atomic<std::uint64_t> nextRowId_{1};
    std::atomic<std::size_t> lastTaken_{0}; // the size of the last batch taken
};

// The receiving end of a queue, all that the user interface may do with it: be woken, and
// take what was handed over. Any queue converts to its own.
class HandOverOutlet
{
public:
    HandOverOutlet(HandOverQueue &queue) : queue_(&queue) {}

    void setWakeUp(HandOverQueue::WakeUp wakeUp) { queue_->setWakeUp(std::move(wakeUp)); }
    std::vector<handover::Change> takeAll() { return queue_->takeAll(); }

private:
    HandOverQueue *queue_;
};
