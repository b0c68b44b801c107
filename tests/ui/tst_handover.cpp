#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/HandOverReceiver.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <thread>

namespace {

// What one answering address hands over with both lookups off.
void handOverAnswer(HandOverQueue &queue, int n)
{
    const std::string host = "10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250);
    queue.push(handover::LogLine{"send " + host});
    queue.push(handover::LogLine{"reply " + host});
    const std::uint64_t row = queue.newRowId();
    queue.push(handover::RowAdded{row, host});
    queue.push(handover::CellSet{row, handover::Cell::MacAddress, "mac " + host});
    queue.push(handover::CellSet{row, handover::Cell::HostName, "name " + host});
}

QStringList expectedLines(int first, int count)
{
    QStringList lines;
    for (int n = first; n < first + count; ++n) {
        const QString host = QStringLiteral("10.0.%1.%2").arg(n / 250).arg(n % 250);
        lines << QStringLiteral("send ") + host << QStringLiteral("reply ") + host;
    }
    return lines;
}

QStringList expectedRows(int first, int count)
{
    QStringList rows;
    for (int n = first; n < first + count; ++n) {
        const QString host = QStringLiteral("10.0.%1.%2").arg(n / 250).arg(n % 250);
        rows << host + QStringLiteral("|mac ") + host + QStringLiteral("|name ") + host;
    }
    return rows;
}

struct Window
{
    Window()
    {
        table.setColumnCount(3);
        receiver = std::make_unique<HandOverReceiver>(queue, &log, &table);
    }

    HandOverQueue queue;
    QPlainTextEdit log;
    QTreeWidget table;
    std::unique_ptr<HandOverReceiver> receiver;
};

} // namespace

class TestHandOver : public QObject
{
    Q_OBJECT

private slots:
    void aFastSweepArrivesWholeAndInOrder()
    {
        Window window;
        QSignalSpy ended(window.receiver.get(), &HandOverReceiver::sweepEnded);
        // More than the log takes in one slice, handed over as fast as a thread can.
        constexpr int Count = 20'000;
        std::thread worker([&] {
            for (int n = 0; n < Count; ++n)
                handOverAnswer(window.queue, n);
            window.queue.push(handover::SweepEnded{1});
        });
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60'000);
        worker.join();
        QCOMPARE(logLines(window.log), expectedLines(0, Count));
        QCOMPARE(tableRows(window.table), expectedRows(0, Count));
    }

    void theEndComesAfterEveryLineAndRowBeforeIt()
    {
        Window window;
        QStringList linesAtEnd;
        QStringList rowsAtEnd;
        connect(window.receiver.get(), &HandOverReceiver::sweepEnded, this, [&] {
            linesAtEnd = logLines(window.log);
            rowsAtEnd = tableRows(window.table);
        });
        for (int n = 0; n < 3000; ++n)
            handOverAnswer(window.queue, n);
        window.queue.push(handover::SweepEnded{1});
        handOverAnswer(window.queue, 3000); // a sweep started right after
        QTRY_COMPARE_WITH_TIMEOUT(tableRows(window.table).size(), 3001, 30'000);
        QCOMPARE(linesAtEnd, expectedLines(0, 3000));
        QCOMPARE(rowsAtEnd, expectedRows(0, 3000));
        QCOMPARE(logLines(window.log), expectedLines(0, 3001));
    }

    void aLoneRowShowsWithoutFurtherChanges()
    {
        Window window;
        handOverAnswer(window.queue, 0);
        QTRY_COMPARE(tableRows(window.table), expectedRows(0, 1));
        handOverAnswer(window.queue, 1); // soon after the first: waits for the row interval
        QTRY_COMPARE(tableRows(window.table), expectedRows(0, 2));
        QCOMPARE(logLines(window.log), expectedLines(0, 2));
    }

    void applyPendingAppliesEverythingAtOnce()
    {
        Window window;
        for (int n = 0; n < 5000; ++n)
            handOverAnswer(window.queue, n);
        window.receiver->applyPending();
        QCOMPARE(logLines(window.log), expectedLines(0, 5000));
        QCOMPARE(tableRows(window.table), expectedRows(0, 5000));
    }

    void clearedRowsNeverComeBackNorTakeCells()
    {
        Window window;
        handOverAnswer(window.queue, 0);
        QTRY_COMPARE(tableRows(window.table).size(), 1);
        // Cleared as soon as the next answer's lines show, most likely while its row still
        // waits for the row interval; either way it must not come back.
        handOverAnswer(window.queue, 1);
        QDeadlineTimer deadline(30'000);
        while (logLines(window.log).size() < 4 && !deadline.hasExpired())
            QTest::qWait(1);
        QCOMPARE(logLines(window.log).size(), 4);
        window.table.clear();
        window.receiver->forgetRows();
        handOverAnswer(window.queue, 2);
        QTRY_COMPARE(tableRows(window.table), expectedRows(2, 1));
        QTest::qWait(200); // longer than the row interval: nothing else shows up
        QCOMPARE(tableRows(window.table), expectedRows(2, 1));
    }
};

QUILLET_UI_TEST_MAIN(TestHandOver)
#include "tst_handover.moc"
