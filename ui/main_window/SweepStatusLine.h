#pragma once

#include "core/status/sweep_changes.h"
#include "core/status/sweep_status.h"
#include "core/sweep/sweep_progress.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ElidedLabel;
class QStatusBar;

// Shows a status line on the label: where the whole does not fit, its least useful parts go.
void showStatusLine(ElidedLabel &label, const StatusLine &line);

// The line in the main window's status bar that tells how far the sweep is: counts, share
// done, hosts that answered and the time left while it runs, then a summary that stays until
// the window clears it. While a stopped sweep's worker finishes its last echo, a sweep or an
// echo started meanwhile waits for it, and the line says so. It reads the workers' counters a
// few times a second; the log and the table never learn of it. Where the window is too
// narrow, the line drops its least useful parts whole, never the time left; the tooltip has
// it whole.
class SweepStatusLine : public QObject
{
    Q_OBJECT

public:
    explicit SweepStatusLine(QStatusBar *bar);

    // Applies what the workers handed over so far; called before a stopped sweep's final count.
    void setCatchUp(std::function<void()> catchUp);

    // A sweep starts; its worker counts into progress. total: the range's addresses, nothing
    // when they do not fit in 64 bits. parallelPace: for a sweep of one address at a time, the
    // pace a parallel sweep of the range would keep, and its time-out; 0 for no hint.
    void started(std::shared_ptr<const SweepProgress> progress, std::optional<std::uint64_t> total,
                 double parallelPace = 0, double timeoutSeconds = 0);
    // The worker ended by itself, as how says; changes: what changed since the last whole
    // sweep of the same range, if there was one.
    void ended(handover::SweepEnd how, std::optional<SweepChanges> changes = std::nullopt);
    // Stop: the summary follows the worker until it has returned from the echo under way,
    // which may take up to timeoutMs.
    void stopped(std::int32_t timeoutMs);
    // A single echo is about to start: until the stopped sweep's worker has returned, the line
    // says what the echo waits for.
    void echoWaitsForStoppedSweep();
    // Takes away a summary; the progress of a sweep under way stays.
    void dropSummary();
    // While no sweep runs or finishes: a line about the address boxes, such as what they would
    // sweep or what a paste filled them with, in place of the last summary. The next change of
    // the sweep's status replaces it.
    void showIdleNote(const QString &text);
    // The sweep under way goes on in parallel: the hint at it goes.
    void switchedToParallel();
    // While a range is watched: every line begins with the round's number, and once the round
    // has ended, its summary says when the next one starts (nextStart, such as "12:10:31";
    // empty while it runs or once watching has stopped). Round 0: no range is watched.
    void setRound(int round, const QString &nextStart);
    // Whether the running line offers the switch to a parallel sweep.

signals:
    // A click on the running line while it offers the switch to a parallel sweep.
    void parallelAsked();

public:
    // When the sweep under way ends with errors, its summary's tooltip adds these lines, such
    // as which of its addresses the system refuses to send to.
    void addNotesToSummary(const std::string &notes);
    // The sweep under way does not look for what text says (said once, in its summary), with
    // the advice that would let it in the tooltip.
    void tellNotLookedFor(const std::string &text);

private:
    enum class Showing
    {
        Nothing,
        Running,
        Stopped,
        Ended,
        EchoWaiting,
        Summary, // the stopped or ended sweep's last line, told to assistive technology once
    };

    void refresh();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void offerParallel(bool offer);
    // Whether a stopped sweep's worker is still finishing its echo; forgets it once it is not.
    bool stoppedSweepFinishing();
    void showFinishingStopped();
    void show(const std::string &text);
    void show(const StatusLine &line);
    // Gives the label's accessible name the summary, or takes it away for an empty one.
    void announce(const QString &summary);

    ElidedLabel *label_;
    QTimer timer_;
    std::shared_ptr<const SweepProgress> progress_;
    handover::SweepEnd end_ = handover::SweepEnd::WentThrough; // how the sweep ended
    std::optional<SweepStatus> status_;
    std::optional<SweepChanges> changes_;
    std::string summaryNotes_;
    std::string notLookedFor_;
    bool offersParallel_ = false;
    std::function<void()> catchUp_;
    int round_ = 0;
    QString nextRound_;
    std::optional<StatusLine> summary_; // the last summary shown, for the round's parts
    Showing showing_ = Showing::Nothing;
    // The sweep stopped last, while its worker has not returned, and its echo's time-out.
    std::shared_ptr<const SweepProgress> stoppedProgress_;
    std::int32_t stoppedTimeoutMs_ = 0;
};
