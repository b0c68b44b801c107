#include "ui/results/HandOverReceiver.h"

#include "ui/results/ActivityLog.h"

#include <QPlainTextEdit>

#include <iterator>

namespace {

// How long one slice may keep the event loop waiting. The log takes some microseconds per
// line, so a slice is a few hundred addresses of a fast sweep.
constexpr qint64 SliceBudgetNs = 8'000'000;
// Lines that go to the log in one append, between two looks at the clock. Every append
// also scrolls the log to its end and lays out the lines that then show, so fewer and
// larger appends cost less; much larger ones keep the event loop waiting too long.
constexpr qsizetype LinesPerAppend = 512;
// New rows go into the table at most every RowIntervalMs, all that came meanwhile in one
// addition: the user sees them in good time, and the view updates once per addition rather
// than once per row.
constexpr qint64 RowIntervalMs = 100;

template <typename... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};

// Milliseconds since the clock was started, or "long ago" when it never was.
qint64 msSince(const QElapsedTimer &clock, qint64 longAgo)
{
    return clock.isValid() ? clock.elapsed() : longAgo;
}

} // namespace

HandOverReceiver::HandOverReceiver(HandOverOutlet queue, QPlainTextEdit *log, ResultsModel *table)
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
}

void HandOverReceiver::applyPending()
{
    takeFromQueue();
    applyBacklog(false);
    showNewRows();
}

void HandOverReceiver::clearRows()
{
    openRows_.clear();
    newRows_ = {};
    rowTimer_.stop();
    table_->clear();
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
    while (!backlog_.empty()) {
        std::optional<handover::SweepEnd> ended;
        while (lineCount_ < LinesPerAppend && !backlog_.empty() && !ended) {
            applyChange(backlog_.front(), ended);
            backlog_.pop_front();
        }
        appendLines();
        if (ended) {
            // The window turns idle with every line and row of the sweep in place.
            showNewRows();
            emit sweepEnded(*ended);
        }
        if (withinBudget && clock.nsecsElapsed() >= SliceBudgetNs)
            break;
    }
    scheduleNewRows();
}

void HandOverReceiver::applyChange(const handover::Change &change,
                                   std::optional<handover::SweepEnd> &ended)
{
    std::visit(Overloaded{
                   [&](const handover::LogLine &line) {
                       // One line, one paragraph: the user selects, scrolls, searches and
                       // saves the log line by line.
                       if (lineCount_++ > 0)
                           lines_ += '\n';
                       lines_ += line.text;
                   },
                   [&](const handover::RowAdded &row) {
                       const int at = table_->rowCount() + static_cast<int>(newRows_.size());
                       openRows_[row.row] = at;
                       if (row.roundTripMs)
                           table_->setRoundTrip(at, *row.roundTripMs);
                       newRows_.push_back({QString::fromUtf8(row.caption), {}, {}});
                   },
                   [&](const handover::CellSet &cell) {
                       const auto row = openRows_.find(cell.row);
                       if (row == openRows_.end())
                           return; // its row was cleared away
                       const int column = handover::column(cell.cell);
                       const int shown = table_->rowCount();
                       if (row->second < shown)
                           table_->setCell(row->second, column, cellText(column, cell.text));
                       else
                           newRows_[static_cast<std::size_t>(row->second - shown)]
                                   [static_cast<std::size_t>(column)] = cellText(column, cell.text);
                       if (cell.cell == handover::LastCellOfRow)
                           openRows_.erase(row);
                   },
                   [&](const handover::NameFrom &from) {
                       if (const auto row = openRows_.find(from.row); row != openRows_.end())
                           table_->setNameSource(row->second, from.source);
                   },
                   [&](const handover::RowMarked &marked) {
                       // Marks come before the row's last cell, so its row is still open.
                       const auto row = openRows_.find(marked.row);
                       if (row != openRows_.end())
                           table_->markRow(row->second, marked.mark,
                                           QString::fromUtf8(marked.detail));
                   },
                   [&](const handover::SweepEnded &end) { ended = end.how; },
               },
               change);
}

QString HandOverReceiver::cellText(int column, const std::string &text)
{
    auto &[lastText, lastCell] = lastCells_[static_cast<std::size_t>(column)];
    if (lastText != text || lastCell.isNull()) {
        lastText = text;
        lastCell = QString::fromUtf8(text);
    }
    return lastCell;
}

void HandOverReceiver::appendLines()
{
    if (lineCount_ == 0)
        return;
    appendOwnLines(*log_, QString::fromUtf8(lines_));
    lines_.clear();
    lineCount_ = 0;
}

void HandOverReceiver::showNewRows()
{
    rowTimer_.stop();
    if (newRows_.empty())
        return;
    table_->appendRows(std::move(newRows_));
    newRows_.clear();
    sinceRowsShown_.start();
}

void HandOverReceiver::scheduleNewRows()
{
    if (newRows_.empty() || rowTimer_.isActive())
        return;
    const qint64 waited = msSince(sinceRowsShown_, RowIntervalMs);
    if (waited >= RowIntervalMs)
        showNewRows();
    else
        rowTimer_.start(static_cast<int>(RowIntervalMs - waited));
}
