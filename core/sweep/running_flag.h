#pragma once

#include <atomic>
#include <cstdint>

// Whether a sweep is under way, and which one. Every sweep gets a token of its own, so a
// stopped worker that is still finishing its last echo can neither go on through its range
// nor end a newer sweep that was started meanwhile.
class RunningFlag
{
public:
    // Marks a new sweep as running and gives its token. User-interface thread only.
    std::uint64_t raise()
    {
        const std::uint64_t token = ++lastToken_;
        token_.store(token);
        return token;
    }

    void lower() { token_.store(0); }

    bool isRaised() const { return token_.load() != 0; }

    // True while the sweep with this token is the one running.
    bool isRaisedFor(std::uint64_t token) const { return token_.load() == token; }

    // Lowers the flag only if the sweep with this token is still the one running.
    bool lowerIfStill(std::uint64_t token) { return token_.compare_exchange_strong(token, 0); }

private:
    std::atomic<std::uint64_t> token_{0};
    std::uint64_t lastToken_ = 0;
};
