#pragma once

#include "core/status/watch_lines.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <string>
#include <unordered_map>
#include <unordered_set>

// Watching a range: its rounds follow each other, one period apart from start to start (or
// at once, when a round took longer than the period), until Stop. It counts the rounds and
// keeps what the last round found of each host, for the lines of the next round's changes;
// that is one entry per host of the range, whatever the number of rounds.
class WatchRounds : public QObject
{
    Q_OBJECT

public:
    static constexpr int LeastPeriod = 10; // seconds
    static constexpr int LongestPeriod = 3600;
    static constexpr int PeriodAtStart = 300;

    explicit WatchRounds(QObject *parent = nullptr);

    // Watching begins with its first round, which the window starts itself.
    void begin(int periodSeconds);
    // Watching ends; no round follows.
    void stop();
    bool watching() const { return watching_; }

    // A round starts now; its number counts from 1.
    void roundStarted();
    int round() const { return round_; }
    // The round ended: the next is due one period after this one started, and roundDue
    // comes then. Gives that time.
    QDateTime roundEnded();

    // What the round that just ended found of each host, by address, and the addresses that
    // more than one card claimed. Gives what the round before found of a host gone since,
    // and the conflicts that are new since then.
    void keepRound(std::unordered_map<std::string, WatchedHost> hosts,
                   std::vector<AddressConflict> conflicts);
    WatchedHost before(const std::string &address) const;
    WatchedHost now(const std::string &address) const;
    const std::vector<AddressConflict> &newConflicts() const { return newConflicts_; }

signals:
    void roundDue();

private:
    bool watching_ = false;
    int periodSeconds_ = PeriodAtStart;
    int round_ = 0;
    QDateTime roundStart_;
    QTimer next_;
    std::unordered_map<std::string, WatchedHost> before_;
    std::unordered_map<std::string, WatchedHost> now_;
    std::unordered_set<std::string> conflicted_;
    std::vector<AddressConflict> newConflicts_;
};
