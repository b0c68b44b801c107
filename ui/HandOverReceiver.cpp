#include "ui/HandOverReceiver.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

#include <iterator>

namespace {

// How long one slice may keep the event loop waiting. The log takes some microseconds per
// line, so a slice is a few hundred addresses of a fast sweep.
constexpr qint64 SliceBudgetNs = 8'000'000;
// Lines that go to the log in one append, between two looks at the clock. Every append
// also scrolls the log to its end and lays out the lines that then show, so fewer and
// larger appends cost less.
constexpr qsizetype LinesPerAppend = 512;
// New rows go into the table at most this often: after every addition the table lays out
// all its rows again, which takes milliseconds once it holds tens of thousands.
constexpr qint64 RowIntervalMs = 100;

template <typename... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Milliseconds since the clock was started, or "long ago" when it never was.
qint64 msSince(const QElapsedTimer &clock, qint64 longAgo)
{
    return clock.isValid() ? clock.elapsed() : longAgo;
}

} // namespace

HandOverReceiver::HandOverReceiver(HandOverQueue &queue, QPlainTextEdit *log, QTreeWidget *table)
    : queue_(queue), log_(log), table_(table)
{
    sliceTimer_.setSingleShot(true);
    connect(&sliceTimer_, &QTimer::timeout, this, &HandOverReceiver::applySlice);
    rowTimer_.setSingleShot(true);
    connect(&rowTimer_, &QTimer::timeout, this, &HandOverReceiver::showNewRows);
    queue_.setWakeUp([this] {
        QMetaObject::invokeMethod(this, &HandOverReceiver::wokenUp, Qt::QueuedConnection);
    });
}

HandOverReceiver::~HandOverReceiver()
{
    queue_.setWakeUp({});
    qDeleteAll(newRows_);
}

void HandOverReceiver::applyPending()
{
    takeFromQueue();
    applyBacklog(false);
    showNewRows();
}

void HandOverReceiver::forgetRows()
{
    openRows_.clear();
    qDeleteAll(newRows_);
    newRows_.clear();
    rowTimer_.stop();
}

void HandOverReceiver::wokenUp()
{
    if (sliceTimer_.isActive())
        return; // the slice on its way takes this too
    const qint64 interval = HandOverInterval.count();
    const qint64 waited = msSince(sinceTaken_, interval);
    if (waited >= interval)
        applySlice();
    else
        sliceTimer_.start(static_cast<int>(interval - waited));
}

void HandOverReceiver::applySlice()
{
    takeFromQueue();
    applyBacklog(true);
    if (!backlog_.empty())
        sliceTimer_.start(0); // the rest after the event loop has had its turn
}

void HandOverReceiver::takeFromQueue()
{
    std::vector<handover::Change> taken = queue_.takeAll();
    sinceTaken_.start();
    std::move(taken.begin(), taken.end(), std::back_inserter(backlog_));
}

void HandOverReceiver::applyBacklog(bool withinBudget)
{
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    while (!backlog_.empty()) {
        bool ended = false;
        while (lines.size() < LinesPerAppend && !backlog_.empty() && !ended) {
            applyChange(backlog_.front(), lines, ended);
            backlog_.pop_front();
        }
        appendLines(lines);
        if (ended) {
            // The window turns idle with every line and row of the sweep in place.
            showNewRows();
            emit sweepEnded();
        }
        if (withinBudget && clock.nsecsElapsed() >= SliceBudgetNs)
            break;
    }
    scheduleNewRows();
}

void HandOverReceiver::applyChange(const handover::Change &change, QStringList &lines, bool &ended)
{
    std::visit(Overloaded{
                   [&](const handover::LogLine &line) { lines << fromUtf8(line.text); },
                   [&](const handover::RowAdded &row) {
                       auto *item = new QTreeWidgetItem(QStringList{fromUtf8(row.caption)});
                       openRows_[row.row] = item;
                       newRows_ << item;
                   },
                   [&](const handover::CellSet &cell) {
                       const auto row = openRows_.find(cell.row);
                       if (row == openRows_.end())
                           return; // its row was cleared away
                       row->second->setText(static_cast<int>(cell.cell), fromUtf8(cell.text));
                       // The host name is the last cell a reply fills.
                       if (cell.cell == handover::Cell::HostName)
                           openRows_.erase(row);
                   },
                   [&](const handover::SweepEnded &) { ended = true; },
               },
               change);
}

void HandOverReceiver::appendLines(QStringList &lines)
{
    if (lines.isEmpty())
        return;
    log_->appendPlainText(lines.join(QLatin1Char('\n')));
    lines.clear();
}

void HandOverReceiver::showNewRows()
{
    rowTimer_.stop();
    if (newRows_.isEmpty())
        return;
    table_->addTopLevelItems(newRows_);
    newRows_.clear();
    sinceRowsShown_.start();
}

void HandOverReceiver::scheduleNewRows()
{
    if (newRows_.isEmpty() || rowTimer_.isActive())
        return;
    const qint64 waited = msSince(sinceRowsShown_, RowIntervalMs);
    if (waited >= RowIntervalMs)
        showNewRows();
    else
        rowTimer_.start(static_cast<int>(RowIntervalMs - waited));
}
