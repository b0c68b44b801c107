#pragma once

#include "core/sweep/handover_queue.h"
#include "ui/results/ResultsModel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QPlainTextEdit;

// Applies what the echoing threads hand over to the activity log and the results table, on
// the user-interface thread, in the order it was handed over.
//
// A fast sweep hands over tens of thousands of changes a second, more than the log and the
// table can take in one go without freezing the window. So the receiver takes from the
// queue at most once per HandOverInterval, applies what it took in slices of a few
// milliseconds with the event loop running in between, and adds new rows to the table at
// most every RowInterval, in one batch.
class HandOverReceiver : public QObject
{
    Q_OBJECT

public:
    HandOverReceiver(HandOverOutlet queue, QPlainTextEdit *log, ResultsModel *table);
    ~HandOverReceiver() override;

    // Applies everything handed over so far, at once.
    void applyPending();

    // Empties the table: rows not shown yet and cells still to come for its rows are
    // dropped.
    void clearRows();

signals:
    // A sweep's worker ended, as how says, with every line and row of it in place.
    void sweepEnded(handover::SweepEnd how);

private:
    void wokenUp();
    void applySlice();
    // Applies changes from the backlog until it is empty or the time budget is spent.
    void applyBacklog(bool withinBudget);
    void takeFromQueue();
    // Sets ended when the change is a sweep's end.
    void applyChange(const handover::Change &change, std::optional<handover::SweepEnd> &ended);
    // The text for a cell of the column, sharing the copy made last when it is the same.
    QString cellText(int column, const std::string &text);
    void appendLines();
    void showNewRows();
    void scheduleNewRows();

    HandOverOutlet queue_;
    QPlainTextEdit *log_;
    ResultsModel *table_;
    // Taken from the queue, not applied yet.
    std::deque<handover::Change> backlog_;
    // Log lines taken for the next append, joined as they come; the buffer is kept.
    std::string lines_;
    qsizetype lineCount_ = 0;
    // Rows made but not yet in the table; their cells are filled in meanwhile.
    std::vector<ResultsModel::Row> newRows_;
    // Rows whose cells may still come, by the id their reply gave them: the row number each
    // has in the table, or will have once the rows made meanwhile are in.
    std::unordered_map<std::uint64_t, int> openRows_;
    // The cell texts converted last, per column: most rows repeat "n/a" or "Unknown", and
    // repeated texts then share one copy.
    std::array<std::pair<std::string, QString>, ResultsModel::ColumnCount> lastCells_;
    QTimer sliceTimer_;
    QTimer rowTimer_;
    QElapsedTimer sinceTaken_;
    QElapsedTimer sinceRowsShown_;
};
