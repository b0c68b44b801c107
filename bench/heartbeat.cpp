#include "bench/heartbeat.h"

#include <algorithm>

Heartbeat::Heartbeat()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, &Heartbeat::beat);
}

void Heartbeat::start()
{
    longestNs_ = 0;
    clock_.start();
    lastNs_ = 0;
    timer_.start();
}

void Heartbeat::stop()
{
    beat();
    timer_.stop();
}

void Heartbeat::beat()
{
    const qint64 now = clock_.nsecsElapsed();
    longestNs_ = std::max(longestNs_, now - lastNs_);
    lastNs_ = now;
}
