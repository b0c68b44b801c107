#pragma once

#include "core/probe/icmp_types.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// What a reading of a sweep's progress says, but for its times: the part the probe program
// tells the window, field for field, so that this is the one place the fields are laid out.
struct ProgressCounts
{
    bool started = false;       // the worker has begun with the first address
    bool finished = false;      // the worker has returned
    std::uint64_t sent = 0;     // addresses whose echo has gone out (or failed to)
    std::uint64_t done = 0;     // addresses whose echo and reply handling are over
    std::uint64_t answered = 0; // of those, the ones that answered
    std::uint64_t errors = 0;   // of those, the ones whose echo ended in an error
    // What ARP told beside the echoes: the addresses that answered ARP but not their echo,
    // those that more than one card claimed, and the most addresses one card answered for.
    std::uint64_t answeredOnlyArp = 0;
    std::uint64_t conflicts = 0;
    std::uint64_t mostAddressesOfOneCard = 0;
    std::string firstError;                 // the log's line of the first error
    std::string cannotSend;                 // the log's line when no echo could be sent at all
    std::optional<NoSocketReason> noSocket; // with it, why no socket opened, if that was it
    // A worker that keeps many addresses in flight tells its pace: then the time left is
    // the addresses left at that pace plus one time-out for the last of them.
    double addressesPerSecond = 0; // 0: one address at a time, no pace told
    double timeoutSeconds = 0;

    bool operator==(const ProgressCounts &) const = default;
};

// How far one sweep is, as its worker publishes it for the window to read whenever it likes.
// Only atomic counters: the worker never waits for a reader, and a reader that looks a few
// times a second costs the worker nothing per address.
class SweepProgress
{
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::nanoseconds;

    // The counts, and when the last address was sent and done and this reading was taken,
    // each after the start.
    struct Reading : ProgressCounts
    {
        Duration lastSentAt{};
        Duration lastDoneAt{};
        Duration now{};
    };

    // Worker: right before the first address; an engine that takes over a sweep under way
    // keeps its start.
    void begin();
    // Worker: right before an address's echo goes out; sent less done is what is in flight.
    // The window's side of the probe program counts what the probe reports all at once.
    void echoSent(std::uint64_t count = 1);
    // Worker: an address's echo ended in an error, as the log's line says; before its
    // addressDone.
    void addressFailed(const std::string &line, std::uint64_t count = 1);
    // Worker: after each address, once its reply handling is over.
    void addressDone(bool answered);
    // The same for many addresses at once, of which answered answered (at most count).
    void addressesDone(std::uint64_t count, std::uint64_t answered);
    // Worker: when it returns, whatever the reason.
    void finish();
    // Worker: no echo can be sent at all, as the log line says, and why no socket opened when
    // that was the reason; before it hands over its end.
    void cannotSend(std::string line, std::optional<NoSocketReason> noSocket = std::nullopt);
    // Worker of a parallel sweep: its pace whenever it changes, and the time-out of each echo.
    void setPace(double addressesPerSecond, double timeoutSeconds);

    // Worker: an address whose echo found no answer answered ARP; before its addressDone.
    void addressAnsweredOnlyArp(std::uint64_t count = 1);
    // Worker: more than one card answered ARP for an address.
    void addressConflict(std::uint64_t count = 1);
    // Worker: one card has answered ARP for this many addresses of the sweep so far.
    void cardAnsweredFor(std::uint64_t addresses);

    // Any thread. A reading is whole: the workers count an address's answer or error before
    // the address itself, so a reading taken between the two counts the answer or error with
    // the address it belongs to, never more answered or errors than done.
    Reading read() const;

private:
    std::atomic<Clock::rep> startedAt_{0}; // 0 until begin()
    std::atomic<std::int64_t> lastDoneAt_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> answered_{0};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::int64_t> lastSentAt_{0};
    std::atomic<std::uint64_t> errors_{0};
    // Written once, before the first count of errors_; read only after a count is seen.
    std::string firstErrorLine_;
    std::atomic<bool> finished_{false};
    // Written once, before the flag is raised; read only after the flag is seen.
    std::string cannotSendLine_;
    std::optional<NoSocketReason> noSocket_;
    std::atomic<bool> cannotSend_{false};
    std::atomic<double> addressesPerSecond_{0};
    std::atomic<double> timeoutSeconds_{0};
    std::atomic<std::uint64_t> answeredOnlyArp_{0};
    std::atomic<std::uint64_t> conflicts_{0};
    std::atomic<std::uint64_t> mostAddressesOfOneCard_{0};
};
