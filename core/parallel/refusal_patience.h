#pragma once

#include <chrono>
#include <optional>

// The socket's own lack of room, never something about the host.
bool isBackPressure(int error);

// How long a send that its socket refuses for lack of room waits and tries again. The
// refusal passes within the patience; one that outlasts it (a blackhole route refuses every
// send the same way) is the send's answer, and the sends after it that meet the same refusal
// get it at once, until one goes through.
class RefusalPatience
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RefusalPatience(Clock::duration patience) : patience_(patience) {}

    // Whether the send that the socket refused now with error waits and goes again.
    bool waitsForRoom(int error, Clock::time_point now);

    // The send is done with: it went out (error 0) or its refusal is its answer. The next
    // send's patience starts afresh.
    void settled(int error);

private:
    Clock::duration patience_;
    std::optional<Clock::time_point> refusedSince_; // the waiting send's first refusal
    int lastingRefusal_ = 0; // a refusal that outlasted the patience, until a send goes
};
