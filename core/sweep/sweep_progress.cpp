#include "core/sweep/sweep_progress.h"

#include <algorithm>
#include <utility>

namespace {

SweepProgress::Clock::rep ticksNow()
{
    // Never 0, which stands for "not started".
    const auto ticks = SweepProgress::Clock::now().time_since_epoch().count();
    return ticks == 0 ? 1 : ticks;
}

} // namespace

void SweepProgress::begin()
{
    // A sweep handed from one engine to another keeps the time of its first start.
    Clock::rep notStarted = 0;
    startedAt_.compare_exchange_strong(notStarted, ticksNow(), std::memory_order_acq_rel);
}

void SweepProgress::echoSent(std::uint64_t count)
{
    const auto since = ticksNow() - startedAt_.load(std::memory_order_relaxed);
    lastSentAt_.store(Duration(Clock::duration(since)).count(), std::memory_order_relaxed);
    sent_.fetch_add(count, std::memory_order_release);
}

void SweepProgress::addressFailed(const std::string &line, std::uint64_t count)
{
    if (count == 0)
        return;
    if (errors_.load(std::memory_order_relaxed) == 0)
        firstErrorLine_ = line;
    errors_.fetch_add(count, std::memory_order_release);
}

void SweepProgress::addressDone(bool answered)
{
    addressesDone(1, answered ? 1 : 0);
}

void SweepProgress::addressesDone(std::uint64_t count, std::uint64_t answered)
{
    // The time first and the count last, so that a reader that sees a count sees a time at
    // least as new as that count's.
    const auto since = ticksNow() - startedAt_.load(std::memory_order_relaxed);
    lastDoneAt_.store(Duration(Clock::duration(since)).count(), std::memory_order_relaxed);
    if (answered > 0)
        answered_.fetch_add(std::min(answered, count), std::memory_order_relaxed);
    done_.fetch_add(count, std::memory_order_release);
}

void SweepProgress::addressAnsweredOnlyArp(std::uint64_t count)
{
    answeredOnlyArp_.fetch_add(count, std::memory_order_relaxed);
}

void SweepProgress::addressConflict(std::uint64_t count)
{
    conflicts_.fetch_add(count, std::memory_order_relaxed);
}

void SweepProgress::cardAnsweredFor(std::uint64_t addresses)
{
    // Only the worker writes it: a plain maximum needs no compare-and-swap.
    if (addresses > mostAddressesOfOneCard_.load(std::memory_order_relaxed))
        mostAddressesOfOneCard_.store(addresses, std::memory_order_relaxed);
}

void SweepProgress::finish()
{
    finished_.store(true, std::memory_order_release);
}

void SweepProgress::cannotSend(std::string line, std::optional<NoSocketReason> noSocket)
{
    if (cannotSend_.load(std::memory_order_relaxed))
        return;
    cannotSendLine_ = std::move(line);
    noSocket_ = noSocket;
    cannotSend_.store(true, std::memory_order_release);
}

void SweepProgress::setPace(double addressesPerSecond, double timeoutSeconds)
{
    timeoutSeconds_.store(timeoutSeconds, std::memory_order_relaxed);
    addressesPerSecond_.store(addressesPerSecond, std::memory_order_relaxed);
}

SweepProgress::Reading SweepProgress::read() const
{
    Reading reading;
    if (cannotSend_.load(std::memory_order_acquire)) {
        reading.cannotSend = cannotSendLine_;
        reading.noSocket = noSocket_;
    }
    reading.finished = finished_.load(std::memory_order_acquire);
    const auto startedAt = startedAt_.load(std::memory_order_acquire);
    reading.started = startedAt != 0;
    if (!reading.started)
        return reading;
    reading.done = done_.load(std::memory_order_acquire);
    // Raised for the address under way before its done count: what is beyond done belongs to
    // an address that is not done yet, and waits for the next reading.
    const std::uint64_t errors = errors_.load(std::memory_order_acquire);
    if (errors > 0)
        reading.firstError = firstErrorLine_;
    reading.errors = std::min(errors, reading.done);
    reading.answered = std::min(answered_.load(std::memory_order_relaxed), reading.done);
    reading.sent = sent_.load(std::memory_order_acquire);
    reading.lastSentAt = Duration(lastSentAt_.load(std::memory_order_relaxed));
    reading.lastDoneAt = Duration(lastDoneAt_.load(std::memory_order_relaxed));
    reading.now = Duration(Clock::duration(ticksNow() - startedAt));
    reading.addressesPerSecond = addressesPerSecond_.load(std::memory_order_relaxed);
    reading.timeoutSeconds = timeoutSeconds_.load(std::memory_order_relaxed);
    reading.answeredOnlyArp = answeredOnlyArp_.load(std::memory_order_relaxed);
    reading.conflicts = conflicts_.load(std::memory_order_relaxed);
    reading.mostAddressesOfOneCard = mostAddressesOfOneCard_.load(std::memory_order_relaxed);
    return reading;
}
