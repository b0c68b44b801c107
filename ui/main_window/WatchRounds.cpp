#include "ui/main_window/WatchRounds.h"

#include <algorithm>

WatchRounds::WatchRounds(QObject *parent) : QObject(parent)
{
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, &WatchRounds::roundDue);
}

void WatchRounds::begin(int periodSeconds)
{
    watching_ = true;
    periodSeconds_ = std::clamp(periodSeconds, LeastPeriod, LongestPeriod);
    round_ = 0;
    before_.clear();
    now_.clear();
    conflicted_.clear();
    newConflicts_.clear();
}

void WatchRounds::stop()
{
    watching_ = false;
    next_.stop();
}

void WatchRounds::roundStarted()
{
    ++round_;
    roundStart_ = QDateTime::currentDateTime();
}

QDateTime WatchRounds::roundEnded()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime due = std::max(now, roundStart_.addSecs(periodSeconds_));
    next_.start(static_cast<int>(std::max<qint64>(now.msecsTo(due), 0)));
    return due;
}

void WatchRounds::keepRound(std::unordered_map<std::string, WatchedHost> hosts,
                            std::vector<AddressConflict> conflicts)
{
    before_ = std::move(now_);
    now_ = std::move(hosts);
    newConflicts_.clear();
    std::unordered_set<std::string> conflicted;
    for (AddressConflict &conflict : conflicts) {
        conflicted.insert(conflict.address);
        // The first round tells of every conflict it found: they are new to the user.
        if (!conflicted_.contains(conflict.address))
            newConflicts_.push_back(std::move(conflict));
    }
    conflicted_ = std::move(conflicted);
}

WatchedHost WatchRounds::before(const std::string &address) const
{
    const auto found = before_.find(address);
    return found == before_.end() ? WatchedHost{} : found->second;
}

WatchedHost WatchRounds::now(const std::string &address) const
{
    const auto found = now_.find(address);
    return found == now_.end() ? WatchedHost{} : found->second;
}
