#pragma once

#include "handover_queue.h"

#include <QObject>

#include <cstdint>
#include <unordered_map>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Applies what the echoing threads hand over to the activity log and the results table, on
// the user-interface thread, in the order it was handed over. Everything that arrived
// since the last wake-up is applied as one batch: one append to the log and one insertion
// into the table, so a fast sweep costs few repaints.
class HandOverReceiver : public QObject
{
    Q_OBJECT

public:
    HandOverReceiver(HandOverQueue &queue, QPlainTextEdit *log, QTreeWidget *table);
    ~HandOverReceiver() override;

    // Applies everything handed over so far.
    void applyPending();

    // The table was emptied: cells still to come for its rows are dropped.
    void forgetRows();

signals:
    void sweepEnded();

private:
    HandOverQueue &queue_;
    QPlainTextEdit *log_;
    QTreeWidget *table_;
    // Rows whose cells may still come, by the id their reply gave them.
    std::unordered_map<std::uint64_t, QTreeWidgetItem *> openRows_;
};
