#include "ui/SweepStatusLine.h"

#include <QLabel>
#include <QStatusBar>

#include <chrono>

namespace {

// Often enough to follow a sweep, seldom enough to cost nothing.
constexpr std::chrono::milliseconds RefreshInterval{250};

} // namespace

SweepStatusLine::SweepStatusLine(QStatusBar *bar) : QObject(bar), label_(new QLabel(bar))
{
    label_->setObjectName(QStringLiteral("SweepStatus"));
    label_->setTextFormat(Qt::PlainText);
    // A permanent part of the bar rather than a message: menu hints do not wipe it out.
    bar->addWidget(label_, 1);
    timer_.setInterval(RefreshInterval);
    connect(&timer_, &QTimer::timeout, this, &SweepStatusLine::refresh);
}

void SweepStatusLine::started(std::shared_ptr<const SweepProgress> progress,
                              std::optional<std::uint64_t> total)
{
    progress_ = std::move(progress);
    status_.emplace(total);
    showing_ = Showing::Running;
    refresh();
    timer_.start();
}

void SweepStatusLine::ended()
{
    if (!progress_)
        return;
    showing_ = Showing::Ended;
    timer_.stop();
    refresh();
}

void SweepStatusLine::stopped()
{
    if (showing_ != Showing::Running)
        return;
    showing_ = Showing::Stopped;
    refresh();
}

void SweepStatusLine::dropSummary()
{
    if (showing_ == Showing::Running)
        return;
    timer_.stop();
    progress_.reset();
    status_.reset();
    showing_ = Showing::Nothing;
    label_->clear();
}

void SweepStatusLine::refresh()
{
    const SweepProgress::Reading reading = progress_->read();
    switch (showing_) {
    case Showing::Nothing:
        break;
    case Showing::Running:
        show(status_->running(reading));
        break;
    case Showing::Stopped:
        show(status_->stopped(reading));
        if (reading.finished)
            timer_.stop();
        break;
    case Showing::Ended:
        show(status_->ended(reading));
        break;
    }
}

void SweepStatusLine::show(const std::string &text)
{
    label_->setText(QString::fromStdString(text));
}
