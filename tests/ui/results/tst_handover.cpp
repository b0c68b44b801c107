#include "core/output/text_file.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/ui_test_main.h"
#include "ui/results/HandOverReceiver.h"
#include "ui/results/ResultsModel.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QtTest>

#include <iterator>
#include <optional>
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

// A log as a user meets it after a sweep: shown, longer than its window, with every line
// handed over as the sweep hands it over.
struct LongLog : Window
{
    static constexpr int Answers = 1000;

    LongLog()
    {
        log.resize(400, 300);
        log.show();
        for (int n = 0; n < Answers; ++n)
            handOverAnswer(queue, n);
        receiver->applyPending();
    }

    QStringList lines = expectedLines(0, Answers);

    // The line at the top of what the log shows.
    QString topLine() const
    {
        QTextCursor line = log.cursorForPosition({0, 0});
        line.movePosition(QTextCursor::StartOfLine);
        line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        return line.selectedText();
    }

    // Clicks the vertical scroll bar's arrow: up or down.
    void clickArrow(QStyle::SubControl arrow)
    {
        QScrollBar *bar = log.verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
    }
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
            window.queue.push(handover::SweepEnded{});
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
        window.queue.push(handover::SweepEnded{});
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

    // A name that a host gave itself says in its tooltip how it was asked, for a row already
    // shown and for one still waiting to go in; the resolver's names and cells without a name
    // have none, and a cleared table keeps none.
    void aNamesTooltipTellsWhereItCameFrom()
    {
        Window window;
        HandOverQueue &queue = window.queue;
        const struct
        {
            std::optional<NameSource> source;
            const char *name;
            QString tip;
        } rows[] = {
            {std::nullopt, "host.lab.test", QString()},
            {NameSource::Mdns, "printer.local", u"Name given by the host itself, asked by mDNS"_s},
            {NameSource::NetBios, "DESKTOP-7",
             u"Name given by the host itself, asked by NetBIOS"_s},
            {NameSource::Llmnr, "laptop", u"Name given by the host itself, asked by LLMNR"_s},
            {std::nullopt, "Unknown", QString()},
            {std::nullopt, "n/a", QString()},
        };
        const std::uint64_t first = queue.newRowId();
        queue.push(RowAdded{first, "10.0.0.0"});
        window.receiver->applyPending(); // shown before its name comes
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const std::uint64_t row = i == 0 ? first : queue.newRowId();
            if (i > 0)
                queue.push(RowAdded{row, "10.0.0." + std::to_string(i)});
            queue.push(CellSet{row, Cell::MacAddress, "n/a"});
            if (rows[i].source)
                queue.push(handover::NameFrom{row, *rows[i].source});
            queue.push(CellSet{row, Cell::HostName, rows[i].name});
        }
        window.receiver->applyPending();
        QCOMPARE(window.table.rowCount(), static_cast<int>(std::size(rows)));
        for (int i = 0; i < window.table.rowCount(); ++i) {
            const QModelIndex cell = window.table.index(i, ResultsModel::HostNameColumn);
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), rows[i].tip);
        }

        window.receiver->clearRows();
        for (const char *address : {"10.0.0.8", "10.0.0.9"}) {
            const std::uint64_t next = queue.newRowId();
            queue.push(RowAdded{next, address});
            queue.push(CellSet{next, Cell::MacAddress, "n/a"});
            queue.push(CellSet{next, Cell::HostName, "other.lab.test"});
        }
        window.receiver->applyPending();
        QCOMPARE(namesWithTips(window.table),
                 (QStringList{u"other.lab.test ()"_s, u"other.lab.test ()"_s}));
    }

    // A host that answered only ARP shows so in its address, a conflict in its MAC cell: in
    // the font and in the tooltip a screen reader reads, never in the texts that Copy and the
    // CSV take. The marks follow their rows, also rows still on their way, and go with Clear.
    void marksShowBesideTheTextsAndGoWithClear()
    {
        Window window;
        HandOverQueue &queue = window.queue;
        const std::uint64_t silent = queue.newRowId();
        queue.push(RowAdded{silent, "198.18.0.66"});
        queue.push(handover::RowMarked{silent, handover::RowMark::AnswersOnlyArp, {}});
        queue.push(handover::RowMarked{silent, handover::RowMark::AddressConflict,
                                       "02-1A-00-00-00-03, 02-1A-00-00-00-66"});
        queue.push(CellSet{silent, Cell::MacAddress, "02-1A-00-00-00-03"});
        queue.push(CellSet{silent, Cell::HostName, "n/a"});
        handOverAnswer(queue, 1);
        window.receiver->applyPending();
        QCOMPARE(tableRows(window.table),
                 (QStringList{u"198.18.0.66|02-1A-00-00-00-03|n/a"_s} + expectedRows(1, 1)));

        const QModelIndex address = window.table.index(0, ResultsModel::AddressColumn);
        QVERIFY(address.data(Qt::FontRole).value<QFont>().italic());
        QCOMPARE(address.data(Qt::AccessibleDescriptionRole).toString(),
                 u"Answers ARP, not ping"_s);
        QCOMPARE(address.data(Qt::ToolTipRole).toString(), u"Answers ARP, not ping"_s);
        const QModelIndex mac = window.table.index(0, ResultsModel::MacColumn);
        QVERIFY(mac.data(Qt::FontRole).value<QFont>().underline());
        QCOMPARE(mac.data(Qt::ToolTipRole).toString(),
                 u"Address conflict: claimed by 02-1A-00-00-00-03, 02-1A-00-00-00-66"_s);
        for (int column = 0; column < ResultsModel::ColumnCount; ++column) {
            QVERIFY(!window.table.index(1, column).data(Qt::FontRole).isValid());
            QVERIFY(!window.table.index(1, column).data(Qt::ToolTipRole).isValid());
        }

        window.receiver->clearRows();
        handOverAnswer(queue, 2);
        window.receiver->applyPending();
        QCOMPARE(tableRows(window.table), expectedRows(2, 1));
        QVERIFY(!window.table.index(0, 0).data(Qt::FontRole).isValid());
        QVERIFY(!window.table.index(0, 1).data(Qt::ToolTipRole).isValid());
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
        QVERIFY(show(window.log));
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

    // Three clicks on a line select that line and no other: copied, it is the line alone.
    void aTripleClickSelectsExactlyItsLine()
    {
        LongLog window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.log));
        QTest::keyClick(&window.log, Qt::Key_Home, Qt::ControlModifier);
        for (int line : {0, 1, 2, 5}) {
            QTextCursor at(window.log.document()->findBlockByLineNumber(line));
            const QPoint point = window.log.cursorRect(at).center() + QPoint(4, 0);
            QWidget *text = window.log.viewport();
            QTest::mouseDClick(text, Qt::LeftButton, {}, point);
            QTest::mouseClick(text, Qt::LeftButton, {}, point);
            const QString selected = window.log.textCursor().selectedText();
            QCOMPARE(selected, window.lines[line] + QChar::ParagraphSeparator);
        }
    }

    // One click on a scroll arrow moves the log by one line, also where it has not shown
    // its lines yet.
    void oneArrowClickMovesOneLine()
    {
        LongLog window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.log));
        QScrollBar *bar = window.log.verticalScrollBar();
        for (int value : {bar->maximum() / 2, bar->maximum() / 3, 0}) {
            bar->setValue(value); // where the user dragged the thumb
            const auto top = window.lines.indexOf(window.topLine());
            QVERIFY(top >= 0);
            window.clickArrow(QStyle::SC_ScrollBarAddLine);
            QCOMPARE(window.topLine(), window.lines[top + 1]);
            window.clickArrow(QStyle::SC_ScrollBarSubLine);
            QCOMPARE(window.topLine(), window.lines[top]);
        }
    }

    // A search for a whole line, from its start to its end, finds it.
    void aSearchForAWholeLineFindsIt()
    {
        LongLog window;
        QTest::keyClick(&window.log, Qt::Key_Home, Qt::ControlModifier);
        for (int line : {0, 1, 2, 1001}) {
            const QString text = window.lines[line];
            const QRegularExpression whole(u'^' + QRegularExpression::escape(text) + u'$');
            QVERIFY2(window.log.find(whole), qPrintable(text));
            QCOMPARE(window.log.textCursor().selectedText(), text);
            QCOMPARE(window.log.textCursor().blockNumber(), line);
        }
    }

    // Saved, the log is its lines, each ending with CR LF.
    void theSavedLogHasOneLinePerLine()
    {
        LongLog window;
        TempFolder folder;
        QVERIFY(folder.isValid());
        const QString path = folder.path(u"log.txt"_s);
        writeTextFile(QFile::encodeName(path).toStdString(),
                      window.log.toPlainText().toStdString());
        const QByteArray expected = (window.lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
        QCOMPARE(folder.read(u"log.txt"_s), expected);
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
