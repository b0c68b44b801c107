#pragma once

#include "core/handover_queue.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <unordered_map>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Applies what the echoing threads hand over to the activity log and the results table, on
// the user-interface thread, in the order it was handed over.
//
// A fast sweep hands over tens of thousands of changes a second, more than the log and the
// table can take in one go without freezing the window. So the receiver takes from the
// queue at most once per HandOverInterval, applies what it took in slices of a few
// milliseconds with the event loop running in between, and adds new rows to the table at
// most every RowInterval, since the table lays out all its rows again after every addition.
class HandOverReceiver : public QObject
{
    Q_OBJECT

public:
    HandOverReceiver(HandOverQueue &queue, QPlainTextEdit *log, QTreeWidget *table);
    ~HandOverReceiver() override;

    // Applies everything handed over so far, at once.
    void applyPending();

    // The table was emptied: rows not shown yet and cells still to come for its rows are
    // dropped.
    void forgetRows();

signals:
    void sweepEnded();

private:
    void wokenUp();
    void applySlice();
    // Applies changes from the backlog until it is empty or the time budget is spent.
    void applyBacklog(bool withinBudget);
    void takeFromQueue();
    void applyChange(const handover::Change &change, QStringList &lines, bool &ended);
    void appendLines(QStringList &lines);
    void showNewRows();
    void scheduleNewRows();

    HandOverQueue &queue_;
    QPlainTextEdit *log_;
    QTreeWidget *table_;
    // Taken from the queue, not applied yet.
    std::deque<handover::Change> backlog_;
    // Rows made but not yet in the table; their cells are filled in meanwhile.
    QList<QTreeWidgetItem *> newRows_;
    // Rows whose cells may still come, by the id their reply gave them.
    std::unordered_map<std::uint64_t, QTreeWidgetItem *> openRows_;
    QTimer sliceTimer_;
    QTimer rowTimer_;
    QElapsedTimer sinceTaken_;
    QElapsedTimer sinceRowsShown_;
};
