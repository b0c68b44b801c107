#include "core/probe/arrival_stamp.h"

#include <cstring>
#include <ctime>

bool stampArrivals(int fd)
{
    const int on = 1;
    return setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

namespace {

// The wall clock and the steady clock read as nearly at once as can be: each wall reading
// between two steady ones, the pair whose steady readings lie closest together taken, the
// steady time halfway between them. A thread preempted between two readings would otherwise
// misplace a stamp by as long as it was held, even before the send it answers.
struct ClockPair
{
    timespec wall{};
    std::chrono::steady_clock::time_point steady;
};

ClockPair readClocksTogether()
{
    ClockPair best;
    std::chrono::steady_clock::duration narrowest = std::chrono::steady_clock::duration::max();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ClockPair pair;
        const auto before = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_REALTIME, &pair.wall);
        const auto after = std::chrono::steady_clock::now();
        if (after - before < narrowest) {
            narrowest = after - before;
            pair.steady = before + (after - before) / 2;
            best = pair;
        }
    }
    return best;
}

} // namespace

std::chrono::steady_clock::time_point arrivalTime(msghdr &message)
{
    for (cmsghdr *entry = CMSG_FIRSTHDR(&message); entry != nullptr;
         entry = CMSG_NXTHDR(&message, entry)) {
        if (entry->cmsg_level != SOL_SOCKET || entry->cmsg_type != SO_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(entry), sizeof stamp);
        const ClockPair now = readClocksTogether();
        const auto age = std::chrono::seconds(now.wall.tv_sec - stamp.tv_sec) +
                         std::chrono::nanoseconds(now.wall.tv_nsec - stamp.tv_nsec);
        return age.count() > 0 ? now.steady - age : now.steady;
    }
    return std::chrono::steady_clock::now();
}
