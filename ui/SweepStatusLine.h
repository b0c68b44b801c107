#pragma once

#include "core/sweep/sweep_progress.h"
#include "core/sweep/sweep_status.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QStatusBar;

// The line in the main window's status bar that tells how far the sweep is: counts, share
// done, hosts that answered and the time left while it runs, then a summary that stays until
// the window clears it. It reads the worker's counters a few times a second; the log and the
// table never learn of it.
class SweepStatusLine : public QObject
{
    Q_OBJECT

public:
    explicit SweepStatusLine(QStatusBar *bar);

    // A sweep starts; its worker counts into progress. total: the range's addresses, nothing
    // when they do not fit in 64 bits.
    void started(std::shared_ptr<const SweepProgress> progress, std::optional<std::uint64_t> total);
    // The worker went through the whole range.
    void ended();
    // Stop: the summary follows the worker until it has returned from the echo under way.
    void stopped();
    // Takes away a summary; the progress of a sweep under way stays.
    void dropSummary();

private:
    enum class Showing
    {
        Nothing,
        Running,
        Stopped,
        Ended,
    };

    void refresh();
    void show(const std::string &text);

    QLabel *label_;
    QTimer timer_;
    std::shared_ptr<const SweepProgress> progress_;
    std::optional<SweepStatus> status_;
    Showing showing_ = Showing::Nothing;
};
