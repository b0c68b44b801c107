#include "core/parallel/drop_watch.h"

#include "core/parallel/sweep_tuning.h"

#include <utility>

DropWatch::DropWatch(Clock::duration lookEvery, Reader read)
    : lookEvery_(lookEvery), read_(std::move(read))
{}

void DropWatch::watch(int interfaceIndex)
{
    if (!counts_.contains(interfaceIndex))
        counts_.emplace(interfaceIndex, read_(interfaceIndex));
}

std::vector<DropWatch::Rise> DropWatch::look(Clock::time_point now)
{
    std::vector<Rise> rose;
    if (counts_.empty() || (lookedAt_ && now - *lookedAt_ < lookEvery_))
        return rose;
    lookedAt_ = now;
    for (auto &[interfaceIndex, count] : counts_) {
        const std::optional<OutgoingDrops> current = read_(interfaceIndex);
        if (count && current && current->dropped() > count->dropped())
            rose.push_back({interfaceIndex, sweep_tuning::dropsShowAFullQueue(*count, *current)});
        count = current;
    }
    return rose;
}
