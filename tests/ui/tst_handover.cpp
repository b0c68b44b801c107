#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/HandOverReceiver.h"
#include "ui/ResultsModel.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using handover::Cell;
using handover::CellSet;
using handover::RowAdded;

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
    Window() { receiver = std::make_unique<HandOverReceiver>(queue, &log, &table); }

    HandOverQueue queue;
    QPlainTextEdit log;
    ResultsModel table{{u"IP Address"_s, u"MAC Address"_s, u"Hostname"_s}};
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
        window.receiver->clearRows();
        handOverAnswer(window.queue, 2);
        QTRY_COMPARE(tableRows(window.table), expectedRows(2, 1));
        QTest::qWait(200); // longer than the row interval: nothing else shows up
        QCOMPARE(tableRows(window.table), expectedRows(2, 1));
    }

    // A slow lookup fills its cells after its row is already in the table, while later rows
    // still wait to go in; each cell must land in its own row, and none in a row that came
    // after a Clear.
    void lateCellsLandInTheirOwnRowOrNowhere()
    {
        Window window;
        HandOverQueue &queue = window.queue;
        const std::uint64_t shown = queue.newRowId();
        queue.push(RowAdded{shown, "10.0.0.1"});
        window.receiver->applyPending();
        QCOMPARE(tableRows(window.table), QStringList{u"10.0.0.1||"_s});

        const std::uint64_t waiting = queue.newRowId();
        queue.push(RowAdded{waiting, "10.0.0.2"});
        queue.push(CellSet{waiting, Cell::MacAddress, "mac 2"});
        queue.push(CellSet{shown, Cell::MacAddress, "mac 1"});
        queue.push(CellSet{waiting, Cell::HostName, "name 2"});
        window.receiver->applyPending();
        QCOMPARE(tableRows(window.table),
                 (QStringList{u"10.0.0.1|mac 1|"_s, u"10.0.0.2|mac 2|name 2"_s}));

        window.receiver->clearRows();
        const std::uint64_t next = queue.newRowId();
        queue.push(RowAdded{next, "10.0.0.3"});
        queue.push(CellSet{shown, Cell::HostName, "name 1"}); // its row is gone
        window.receiver->applyPending();
        QCOMPARE(tableRows(window.table), QStringList{u"10.0.0.3||"_s});
    }

    // The program's lines are no edit of the user's: Ctrl+Z does not take them back.
    void ctrlZLeavesTheProgramsLinesAlone()
    {
        Window window;
        handOverAnswer(window.queue, 0);
        window.receiver->applyPending();
        QTest::keyClick(&window.log, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(logLines(window.log), expectedLines(0, 1));
        QVERIFY(!window.log.document()->isUndoAvailable());
    }

    // However the log stores the lines, the user reads, walks and copies them one by one.
    void everyLineIsALineToTheUser()
    {
        Window window;
        show(window.log);
        for (int n = 0; n < 3; ++n)
            handOverAnswer(window.queue, n);
        window.receiver->applyPending();
        const QStringList lines = expectedLines(0, 3);

        QTest::keyClick(&window.log, Qt::Key_Home, Qt::ControlModifier);
        for (const QString &line : lines) {
            QTest::keyClick(&window.log, Qt::Key_End, Qt::ShiftModifier);
            QCOMPARE(window.log.textCursor().selectedText(), line);
            QTest::keyClick(&window.log, Qt::Key_Down);
            QTest::keyClick(&window.log, Qt::Key_Home);
        }

        QCOMPARE(clipboardAfter([&] {
                     QTest::keyClick(&window.log, Qt::Key_A, Qt::ControlModifier);
                     QTest::keyClick(&window.log, Qt::Key_C, Qt::ControlModifier);
                 }),
                 lines.join(u'\n'));
    }

    // What the user typed stays undoable and redoable while lines keep coming in.
    void theUsersTypingCanBeUndoneAndRedoneAmongNewLines()
    {
        Window window;
        handOverAnswer(window.queue, 0);
        window.receiver->applyPending();
        QTest::keyClick(&window.log, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&window.log, Qt::Key_Return);
        QTest::keyClicks(&window.log, u"checked"_s);
        handOverAnswer(window.queue, 1);
        window.receiver->applyPending();
        const QStringList typedAmongLines =
            expectedLines(0, 1) + QStringList{u"checked"_s} + expectedLines(1, 1);
        QCOMPARE(logLines(window.log), typedAmongLines);

        while (window.log.document()->isUndoAvailable())
            QTest::keyClick(&window.log, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(logLines(window.log), expectedLines(0, 1));
        while (window.log.document()->isRedoAvailable())
            QTest::keyClick(&window.log, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(logLines(window.log), typedAmongLines);
    }
};

QUILLET_UI_TEST_MAIN(TestHandOver)
#include "tst_handover.moc"
