#include "core/parallel/drop_watch.h"

#include <utility>

DropWatch::DropWatch(Clock::duration lookEvery, Reader read)
    : lookEvery_(lookEvery), read_(std::move(read))
{}

void DropWatch::watch(int interfaceIndex)
{
    if (!counts_.contains(interfaceIndex))
        counts_.emplace(interfaceIndex, read_(interfaceIndex));
}

std::vector<int> DropWatch::look(Clock::time_point now)
{
    std::vector<int> rose;
    if (counts_.empty() || (lookedAt_ && now - *lookedAt_ < lookEvery_))
        return rose;
    lookedAt_ = now;
    for (auto &[interfaceIndex, count] : counts_) {
        const std::optional<std::uint64_t> current = read_(interfaceIndex);
        if (count && current && *current > *count)
            rose.push_back(interfaceIndex);
        count = current;
    }
    return rose;
}
