#include "ui/main_window/SweepStatusLine.h"

#include "core/probe/privileges.h"
#include "core/status/stopped_sweep.h"
#include "ui/widgets/ElidedLabel.h"

#include <QMouseEvent>
#include <QStatusBar>

#include <chrono>

namespace {

// Often enough to follow a sweep, seldom enough to cost nothing.
constexpr std::chrono::milliseconds RefreshInterval{250};

} // namespace

SweepStatusLine::SweepStatusLine(QStatusBar *bar) : QObject(bar), label_(new ElidedLabel(bar))
{
    label_->setObjectName(QStringLiteral("SweepStatus"));
    label_->setAccessibleName(tr("Sweep status"));
    label_->setAccessibleDescription(tr("How far the sweep is, and its summary at its end"));
    // A permanent part of the bar rather than a message: menu hints do not wipe it out.
    bar->addWidget(label_, 1);
    timer_.setInterval(RefreshInterval);
    connect(&timer_, &QTimer::timeout, this, &SweepStatusLine::refresh);
    label_->installEventFilter(this);
}

bool SweepStatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease && offersParallel_ &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        emit parallelAsked();
    return QObject::eventFilter(watched, event);
}

void SweepStatusLine::offerParallel(bool offer)
{
    if (offer == offersParallel_)
        return;
    offersParallel_ = offer;
    if (offer)
        label_->setCursor(Qt::PointingHandCursor);
    else
        label_->unsetCursor();
}

void SweepStatusLine::switchedToParallel()
{
    if (showing_ != Showing::Running)
        return;
    status_->setParallelPace(0, 0);
    refresh();
}

void SweepStatusLine::setCatchUp(std::function<void()> catchUp)
{
    catchUp_ = std::move(catchUp);
}

void SweepStatusLine::started(std::shared_ptr<const SweepProgress> progress,
                              std::optional<std::uint64_t> total, double parallelPace,
                              double timeoutSeconds)
{
    progress_ = std::move(progress);
    status_.emplace(total);
    status_->setParallelPace(parallelPace, timeoutSeconds);
    changes_.reset();
    summaryNotes_.clear();
    notLookedFor_.clear();
    showing_ = Showing::Running;
    announce({}); // no summary of the sweep before
    refresh();
    timer_.start();
}

void SweepStatusLine::ended(handover::SweepEnd how, std::optional<SweepChanges> changes)
{
    if (!progress_)
        return;
    end_ = how;
    changes_ = std::move(changes);
    showing_ = Showing::Ended;
    timer_.stop();
    refresh();
}

void SweepStatusLine::stopped(std::int32_t timeoutMs)
{
    if (showing_ != Showing::Running)
        return;
    showing_ = Showing::Stopped;
    stoppedProgress_ = progress_;
    stoppedTimeoutMs_ = timeoutMs;
    refresh();
    if (showing_ == Showing::Stopped) // still waiting for the echoes already sent
        announce(label_->text());
}

void SweepStatusLine::echoWaitsForStoppedSweep()
{
    if (showing_ == Showing::Running || !stoppedSweepFinishing())
        return;
    showing_ = Showing::EchoWaiting;
    refresh();
    timer_.start();
}

bool SweepStatusLine::stoppedSweepFinishing()
{
    if (stoppedProgress_ && stoppedProgress_->read().finished)
        stoppedProgress_.reset();
    return stoppedProgress_ != nullptr;
}

void SweepStatusLine::showFinishingStopped()
{
    show(finishingStoppedText(
        secondsUntilStoppedEchoEnds(stoppedProgress_->read(), stoppedTimeoutMs_)));
}

void SweepStatusLine::dropSummary()
{
    if (showing_ == Showing::Running)
        return;
    timer_.stop();
    progress_.reset();
    status_.reset();
    showing_ = Showing::Nothing;
    show(std::string());
    announce({});
}

void SweepStatusLine::showIdleNote(const QString &text)
{
    if (showing_ != Showing::Nothing && showing_ != Showing::Summary)
        return;
    dropSummary();
    label_->setTextCutAt(text, Qt::ElideRight, text);
}

void SweepStatusLine::addNotesToSummary(const std::string &notes)
{
    summaryNotes_ = notes;
}

void SweepStatusLine::tellNotLookedFor(const std::string &text)
{
    notLookedFor_ = text;
}

void SweepStatusLine::refresh()
{
    if (showing_ != Showing::Running)
        offerParallel(false);
    if (showing_ == Showing::EchoWaiting) {
        if (stoppedSweepFinishing()) {
            showFinishingStopped();
            return;
        }
        // The echo has its turn now; the line tells of sweeps only.
        timer_.stop();
        showing_ = Showing::Nothing;
        show(std::string());
        return;
    }
    const SweepProgress::Reading reading = progress_->read();
    switch (showing_) {
    case Showing::Nothing:
    case Showing::EchoWaiting:
        break;
    case Showing::Running:
        // The worker begins once the stopped one before it has returned.
        if (!reading.started && stoppedSweepFinishing()) {
            showFinishingStopped();
            break;
        }
        {
            StatusLine line = status_->running(reading);
            const bool offer =
                !line.parts.empty() && SweepStatus::isParallelHint(line.parts.back());
            offerParallel(offer);
            if (offer)
                line.details =
                    line.whole() + "\n" +
                    tr("Click here or press Ctrl+P to sweep the rest in parallel").toStdString();
            show(line);
        }
        break;
    case Showing::Stopped:
        if (!reading.finished) {
            show(SweepStatus::stopping(reading, stoppedTimeoutMs_));
            break;
        }
        // The worker has handed over its last block: everything is in before the final count.
        if (catchUp_)
            catchUp_();
        show(status_->stopped(reading));
        timer_.stop();
        showing_ = Showing::Summary;
        announce(label_->text());
        break;
    case Showing::Ended: {
        StatusLine line = status_->ended(reading, end_);
        // The capability belongs to the probe program, never to this window.
        const std::string advice = permissionAdvice(reading.noSocket, probeProgramBesideThisOne(),
                                                    installedProbeProgram());
        if (!advice.empty())
            line.details += "\n" + advice;
        if (reading.errors > 0 && !summaryNotes_.empty())
            line.details += (line.details.empty() ? "" : "\n") + summaryNotes_;
        if (!notLookedFor_.empty()) {
            // The first to go where the window is narrow; the tooltip keeps it with its advice.
            line.parts.push_back({notLookedFor_, StatusPart::First});
            if (line.details.empty())
                line.details = line.whole();
            else
                line.details += "\n" + notLookedFor_;
            const std::string fix =
                notLookedForAdvice(probeProgramBesideThisOne(), installedProbeProgram());
            if (!fix.empty())
                line.details += "\n" + fix;
        }
        if (changes_) {
            line.parts.push_back(changes_->part());
            const std::string listed = changes_->details();
            if (!listed.empty())
                line.details += (line.details.empty() ? "" : "\n") + listed;
        }
        show(line);
        showing_ = Showing::Summary;
        announce(label_->text());
        break;
    }
    case Showing::Summary:
        break;
    }
}

void SweepStatusLine::announce(const QString &summary)
{
    // The changed name is told to assistive technology, so that a screen-reader user hears
    // the end of a sweep and its summary without going to the status bar.
    const QString name =
        summary.isEmpty() ? tr("Sweep status") : tr("Sweep status: %1").arg(summary);
    if (name == label_->accessibleName())
        return;
    label_->setAccessibleName(name); // which tells assistive technology
}

void showStatusLine(ElidedLabel &label, const StatusLine &line)
{
    // Every form the line takes as its least useful parts go, one after the other.
    QStringList forms;
    fittedText(line.parts, [&forms](const std::string &text) {
        forms.append(QString::fromStdString(text));
        return false;
    });
    label.setShortening(forms, QString::fromStdString(line.tooltip()));
}

void SweepStatusLine::show(const std::string &text)
{
    label_->setTextCutAt(QString::fromStdString(text), Qt::ElideRight);
}

void SweepStatusLine::setRound(int round, const QString &nextStart)
{
    round_ = round;
    nextRound_ = nextStart;
    if (showing_ == Showing::Summary && summary_)
        show(*summary_);
}

void SweepStatusLine::show(const StatusLine &line)
{
    summary_ = line;
    if (round_ == 0) {
        showStatusLine(*label_, line);
        return;
    }
    StatusLine watched = line;
    watched.parts.insert(watched.parts.begin(),
                         {tr("Round %1").arg(round_).toStdString(), StatusPart::Always});
    if (!nextRound_.isEmpty())
        watched.parts.push_back(
            {tr("next round at %1").arg(nextRound_).toStdString(), StatusPart::Always});
    showStatusLine(*label_, watched);
}
