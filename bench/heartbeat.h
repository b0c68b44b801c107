#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A 10 ms timer on the user-interface thread that notes the longest time between two of its
// beats: how long the event loop was kept from serving the user.
class Heartbeat : public QObject
{
public:
    static constexpr int IntervalMs = 10;

    Heartbeat();

    void start();
    // Ends the watch; the time since the last beat counts as a gap too.
    void stop();

    double longestGapMs() const { return static_cast<double>(longestNs_) / 1e6; }

private:
    void beat();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};
