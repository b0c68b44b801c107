#include "tests/core/held_threads.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/url_recorder.h"
#include "ui/face/MakerWebAddress.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>
#include <thread>
#include <vector>

namespace {

// Answers the batch wizard: clicks Generate, notes the text area and closes it.
DialogWatcher::Answer generateInWizard(QString *generated)
{
    return [generated](QDialog *wizard) {
        QTest::mouseClick(child<QPushButton>(*wizard, "bGo"), Qt::LeftButton);
        *generated = child<QPlainTextEdit>(*wizard, "Memo1")->toPlainText();
        wizard->reject();
    };
}

const char *const SteadyCommands[] = {"eSIP",   "eEIP",  "bClear", "bBatch", "bEXcsv",
                                      "bEXtxt", "File1", "Help1",  "Image1", "Memo1"};

const QString RangeWarning = QStringLiteral("Problem with IP range, please check and try again");

} // namespace

class TestUnit1 : public QObject
{
    Q_OBJECT

private slots:
    void startsIdleEmptyWithBothLookupsAndTheDefaultTimeout()
    {
        TForm1 form;
        QVERIFY(show(form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Quillet - ") + MakerWebAddress);
        QVERIFY(!isEnabled(form, "bStop"));
        for (const char *name : {"bPing", "bPingHost", "Options1"})
            QVERIFY2(isEnabled(form, name), name);
        QVERIFY(child<QLineEdit>(form, "eSIP")->text().isEmpty());
        QVERIFY(child<QLineEdit>(form, "eEIP")->text().isEmpty());
        QVERIFY(tableRows(form).isEmpty());
        QVERIFY(logLines(form).isEmpty());
        // That both lookups run from the start shows in the rows of the lab's Ping Host test.
        QVERIFY(child<QAction>(form, "RetrieveMAC1")->isChecked());
        QVERIFY(child<QAction>(form, "RetrieveHOST")->isChecked());

        DialogWatcher dialogs;
        QString proposal, prompt;
        dialogs.answerNext(enterText({}, false, &proposal, &prompt));
        child<QAction>(form, "Pingtimeout1")->trigger();
        QCOMPARE(dialogs.titles, QStringList{QStringLiteral("Ping Timeout")});
        QCOMPARE(prompt, QStringLiteral("Enter a timeout value (ms):"));
        QCOMPARE(proposal, QStringLiteral("1000"));
    }

    void layoutMatchesTheDesign_data()
    {
        // Places in the client area below the menu bar; an empty size means "fits its text".
        QTest::addColumn<QRect>("expected");
        QTest::newRow("MenuPan") << QRect(0, 0, 394, 75);
        QTest::newRow("Label1") << QRect(QPoint(4, 1), QSize());
        QTest::newRow("Label2") << QRect(QPoint(146, 1), QSize());
        QTest::newRow("Label3") << QRect(QPoint(130, 18), QSize());
        QTest::newRow("eSIP") << QRect(4, 15, 121, 21);
        QTest::newRow("eEIP") << QRect(144, 15, 121, 21);
        QTest::newRow("bPing") << QRect(271, 15, 66, 21);
        QTest::newRow("bStop") << QRect(343, 15, 36, 21);
        QTest::newRow("bClear") << QRect(4, 44, 121, 25);
        QTest::newRow("bPingHost") << QRect(131, 44, 121, 25);
        QTest::newRow("bBatch") << QRect(258, 44, 121, 25);
        QTest::newRow("PanelResult") << QRect(0, 75, 394, 180);
        QTest::newRow("Label4") << QRect(1, 76, 392, 14);
        QTest::newRow("bEXcsv") << QRect(309, 76, 75, 15);
        QTest::newRow("ListView1") << QRect(1, 90, 392, 164);
        QTest::newRow("PanelActivity") << QRect(0, 258, 394, 220);
        QTest::newRow("LabelActivity") << QRect(1, 259, 392, 14);
        QTest::newRow("bEXtxt") << QRect(309, 259, 75, 15);
        QTest::newRow("Memo1") << QRect(1, 273, 392, 180);
        QTest::newRow("Image1") << QRect(1, 453, 392, 24);
    }

    void layoutMatchesTheDesign()
    {
        QFETCH(QRect, expected);
        TForm1 form;
        QVERIFY(show(form));
        QCOMPARE(form.centralWidget()->size(), QSize(394, 478));
        const auto *widget = child<QWidget>(form, QTest::currentDataTag());
        const QRect actual(widget->mapTo(form.centralWidget(), QPoint()), widget->size());
        if (expected.size().isValid())
            QCOMPARE(actual, expected);
        else
            QCOMPARE(actual.topLeft(), expected.topLeft());
    }

    void resultsTableHasItsThreeColumnsAndNoSorting()
    {
        TForm1 form;
        auto *table = child<QTableView>(form, "ListView1");
        QCOMPARE(table->model()->columnCount(), 3);
        const QList<std::pair<QString, int>> columns{
            {u"IP Address"_s, 108}, {u"MAC Address"_s, 132}, {u"Hostname"_s, 138}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(table->model()->headerData(i, Qt::Horizontal).toString(), columns[i].first);
            QCOMPARE(table->columnWidth(i), columns[i].second);
        }
        QVERIFY(!table->isSortingEnabled());
        QVERIFY(!table->horizontalHeader()->sectionsClickable());
        // A row is one line of the window's text, as in a list.
        QVERIFY(addRow(form, {u"10.0.0.1"_s}));
        QCOMPARE(table->rowHeight(0), table->fontMetrics().height());
    }

    void menusHoldTheirItemsWithoutShortcuts()
    {
        TForm1 form;
        const QList<std::pair<const char *, QStringList>> menus{
            {"File1",
             {u"ExportResults1"_s, u"ExportActivity1"_s, u"SaveSweep1"_s, u"OpenSweep1"_s,
              u"BatchWizard1"_s, u"N2"_s, u"Exit1"_s}},
            {"Options1",
             {u"Pingtimeout1"_s, u"N1"_s, u"RetrieveMAC1"_s, u"RetrieveHOST"_s, u"ShowArpOnly1"_s,
              u"N3"_s, u"ParallelSweep1"_s, u"N4"_s, u"WatchRange1"_s, u"WatchPeriodItem1"_s}},
            {"Help1", {u"Help2"_s, u"About1"_s}},
        };
        for (const auto &[menu, items] : menus) {
            QStringList actual;
            for (const QAction *action : child<QMenu>(form, menu)->actions()) {
                actual << action->objectName();
                QVERIFY(action->shortcut().isEmpty());
            }
            QCOMPARE(actual, items);
        }
        QVERIFY(child<QAction>(form, "N1")->isSeparator());
        QVERIFY(child<QAction>(form, "N2")->isSeparator());
        QVERIFY(child<QAction>(form, "N3")->isSeparator());
        const auto *parallel = child<QAction>(form, "ParallelSweep1");
        QCOMPARE(parallel->text(), u"Parallel Sweep"_s);
        QVERIFY(parallel->isCheckable());
        QVERIFY(!parallel->isChecked());
        // Off at start, so that the table lists what it always listed.
        const auto *arpOnly = child<QAction>(form, "ShowArpOnly1");
        QCOMPARE(arpOnly->text(), u"Show Hosts That Ignore Ping"_s);
        QVERIFY(arpOnly->isCheckable());
        QVERIFY(!arpOnly->isChecked());
    }

    void tallerAndWiderWindowKeepsResultsHeightAndExportButtonsAtTheRight()
    {
        TForm1 form;
        QVERIFY(show(form));
        form.resize(form.width() + 100, form.height() + 60);
        QTRY_COMPARE(form.centralWidget()->width(), 494);
        QCOMPARE(child<QWidget>(form, "PanelResult")->height(), 180);
        QCOMPARE(child<QWidget>(form, "PanelActivity")->height(), 280);
        QCOMPARE(child<QWidget>(form, "bEXcsv")->geometry(), QRect(409, 1, 75, 15));
        QCOMPARE(child<QWidget>(form, "bEXtxt")->geometry(), QRect(409, 1, 75, 15));
    }

    void splitterDragStopsAtTheLeastHeights()
    {
        TForm1 form;
        QVERIFY(show(form));
        auto *splitter = child<QSplitter>(form, "Splitter1");
        QCOMPARE(splitter->handleWidth(), 3);
        QWidget *bar = splitter->handle(1);
        QCOMPARE(bar->cursor().shape(), Qt::SplitVCursor);
        const QPoint grip(50, 1);
        auto *results = child<QWidget>(form, "PanelResult");
        auto *activity = child<QWidget>(form, "PanelActivity");

        // The results region follows the mouse while it moves, until the activity region is
        // down to its least height.
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(bar, grip + QPoint(0, 50));
        QCOMPARE(results->height(), 200);
        QCOMPARE(activity->height(), 200);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 50));

        // Upwards it stops at its own least height.
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseMove(bar, grip - QPoint(0, 100));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip - QPoint(0, 100));
        QCOMPARE(results->height(), 180);
        QCOMPARE(activity->height(), 220);
    }

    void addressBoxesTakeOnlyDigitsDotsAndBackspace_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QString>("expected"); // after "10.2" was typed

        struct Row
        {
            const char *name;
            QTestEventList keys;
            const char *expected;
        };
        const auto click = [](auto key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTestEventList keys;
            keys.addKeyClick(key, modifiers);
            return keys;
        };
        QTestEventList leftThenDigit = click(Qt::Key_Left);
        leftThenDigit.addKeyClick('5');
        QTestEventList homeThenDelete = click(Qt::Key_Home);
        homeThenDelete.addKeyClick(Qt::Key_Delete);
        QTestEventList selectAllThenDigit = click(Qt::Key_A, Qt::ControlModifier);
        selectAllThenDigit.addKeyClick('5');

        const Row rows[] = {
            {"digit", click('7'), "10.27"},
            {"dot", click('.'), "10.2."},
            {"backspace", click('\b'), "10."},
            {"letter", click('a'), "10.2"},
            {"capital letter", click('Q', Qt::ShiftModifier), "10.2"},
            {"letter with Alt", click('a', Qt::AltModifier), "10.2"},
            {"blank", click(' '), "10.2"},
            {"plus", click('+'), "10.2"},
            {"minus", click('-'), "10.2"},
            {"comma", click(','), "10.2"},
            {"Enter", click('\r'), "10.2"},
            {"arrow, then digit", leftThenDigit, "10.52"},
            {"Home, then Delete", homeThenDelete, "0.2"},
            {"Ctrl+A, then digit", selectAllThenDigit, "5"},
        };
        for (const char *box : {"eSIP", "eEIP"})
            for (const Row &row : rows)
                QTest::addRow("%s: %s", box, row.name)
                    << QString::fromLatin1(box) << row.keys << QString::fromLatin1(row.expected);
    }

    void addressBoxesTakeOnlyDigitsDotsAndBackspace()
    {
        QFETCH(QString, box);
        QFETCH(QTestEventList, keys);
        QFETCH(QString, expected);
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs; // Enter checks the range, which warns
        auto *edit = child<QLineEdit>(form, box.toLatin1().constData());
        QTest::keyClicks(edit, QStringLiteral("10.2"));
        QCOMPARE(edit->text(), QStringLiteral("10.2"));
        keys.simulate(edit);
        QCOMPARE(edit->text(), expected);
    }

    void pasteReachesTheAddressBoxesUnfiltered_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("eSIP") << QStringLiteral("eSIP");
        QTest::newRow("eEIP") << QStringLiteral("eEIP");
    }

    void pasteReachesTheAddressBoxesUnfiltered()
    {
        QFETCH(QString, box);
        TForm1 form;
        QVERIFY(show(form));
        auto *edit = child<QLineEdit>(form, box.toLatin1().constData());
        QGuiApplication::clipboard()->setText(QStringLiteral(" 1.2.3.4"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral(" 1.2.3.4"));
    }

    void tabVisitsTheControlsRegionByRegion()
    {
        TForm1 form;
        QVERIFY(show(form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        child<QWidget>(form, "eSIP")->setFocus();
        // "Stop" is off while idle, so Tab passes it by; the banner, which answers a click,
        // is reached last.
        const QStringList order{u"eSIP"_s,   u"eEIP"_s,   u"bClear"_s,    u"bPingHost"_s,
                                u"bBatch"_s, u"bPing"_s,  u"ListView1"_s, u"bEXcsv"_s,
                                u"Memo1"_s,  u"bEXtxt"_s, u"Image1"_s,    u"eSIP"_s};
        for (const QString &next : order.mid(1)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), next);
        }
    }

    void refusedRangeWarnsOnceAndStartsNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        const auto row = [](const char *name, const char *command, const char *start,
                            const char *end) {
            QTest::newRow(name) << QString::fromLatin1(command) << QString::fromLatin1(start)
                                << QString::fromLatin1(end);
        };
        row("range button, empty boxes", "bPing", "", "");
        row("range button, octet 4 falls", "bPing", "10.0.0.250", "10.0.1.5");
        row("Batch Wizard button, two dots", "bBatch", "1.2.34", "1.2.3.4");
        row("Batch Wizard item, empty end", "BatchWizard1", "10.0.0.1", "");
    }

    void refusedRangeWarnsOnceAndStartsNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, start);
        QFETCH(QString, end);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        typeRange(form, start, end);
        DialogWatcher dialogs;
        give(form, command);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.titles.size(), 1);
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Warning"));
        QCOMPARE(dialogs.boxes[0].text, RangeWarning);
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(dialogs.boxes[0].buttons, QMessageBox::Ok);
        QCOMPARE(sweeps.starts, 0);
        QCOMPARE(child<QLineEdit>(form, "eSIP")->text(), start);
        QCOMPARE(child<QLineEdit>(form, "eEIP")->text(), end);
        QVERIFY(!isEnabled(form, "bStop"));
        QVERIFY(isEnabled(form, "bPing"));
    }

    void acceptedRangeGoesOn_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The first and last lines that Generate makes from the range the wizard was given;
        // none for the range button, which starts a sweep instead. That a sweep walks the
        // accepted range shows in the lab's sweep test.
        QTest::addColumn<QStringList>("wizardLines");
        const auto row = [](const char *name, const char *command, const char *start,
                            const char *end, QStringList wizardLines) {
            QTest::newRow(name) << QString::fromLatin1(command) << QString::fromLatin1(start)
                                << QString::fromLatin1(end) << wizardLines;
        };
        row("range button", "bPing", "192.168.1.1", "192.168.1.254", {});
        row("Batch Wizard button", "bBatch", "010.0.0.5", "10.0.1.300",
            {u"ping 10.0.0.5 -n 1 -w 50"_s, u"ping 10.0.1.300 -n 1 -w 50"_s});
        row("Batch Wizard item", "BatchWizard1", "10.0.0.1", "10.0.0.1",
            {u"ping 10.0.0.1 -n 1 -w 50"_s, u"ping 10.0.0.1 -n 1 -w 50"_s});
    }

    void acceptedRangeGoesOn()
    {
        QFETCH(QString, command);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, wizardLines);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        typeRange(form, start, end);
        DialogWatcher dialogs;
        QString generated;
        dialogs.answerNext(generateInWizard(&generated));
        give(form, command);
        QVERIFY(dialogs.boxes.isEmpty());
        if (wizardLines.isEmpty()) {
            QVERIFY(dialogs.titles.isEmpty());
            QCOMPARE(sweeps.starts, 1);
            QVERIFY(isEnabled(form, "bStop"));
            return;
        }
        QCOMPARE(sweeps.starts, 0);
        QCOMPARE(dialogs.titles, QStringList{u"Batch Wizard [%1 - %2]"_s.arg(start, end)});
        const QStringList lines = generated.split(u'\n');
        QCOMPARE((QStringList{lines.value(1), lines.value(lines.size() - 2)}), wizardLines);
    }

    void pastedRangeIsCheckedAsItStands()
    {
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        auto *start = child<QLineEdit>(form, "eSIP");
        QGuiApplication::clipboard()->setText(QStringLiteral(" 1.2.3.4"));
        QTest::keyClick(start, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(child<QLineEdit>(form, "eEIP"), QStringLiteral("1.2.3.9"));
        DialogWatcher dialogs;
        QString generated;
        dialogs.answerNext(generateInWizard(&generated));
        give(form, QStringLiteral("bBatch"));
        QCOMPARE(dialogs.titles, QStringList{u"Batch Wizard [ 1.2.3.4 - 1.2.3.9]"_s});
        QVERIFY2(generated.startsWith(u"echo off\nping 1.2.3.4 -n 1 -w 50\n"_s),
                 qPrintable(generated));
        give(form, QStringLiteral("bPing"));
        QCOMPARE(dialogs.titles.size(), 1);
        QCOMPARE(sweeps.starts, 1);
        give(form, QStringLiteral("bStop"));

        // A blank after the address is not skipped.
        retype(start, {});
        QGuiApplication::clipboard()->setText(QStringLiteral("1.2.3.4 "));
        QTest::keyClick(start, Qt::Key_V, Qt::ControlModifier);
        give(form, QStringLiteral("bPing"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].text, RangeWarning);
        QCOMPARE(sweeps.starts, 1);
    }

    void editTimeout_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("warns");
        // The time-out stands at 2000 before, so that "unchanged" differs from every entry.
        QTest::newRow("2500") << "2500" << true << 2500 << false;
        QTest::newRow("empty") << "" << true << 2000 << true;
        QTest::newRow("letters") << "abc" << true << 2000 << true;
        QTest::newRow("blank after") << "1500 " << true << 2000 << true;
        QTest::newRow("blank before") << " 1500" << true << 1500 << false;
        QTest::newRow("zero") << "0" << true << 0 << false;
        QTest::newRow("negative") << "-5" << true << -5 << false;
        QTest::newRow("hexadecimal") << "$3E8" << true << 1000 << false;
        QTest::newRow("Cancel") << "2500" << false << 2000 << false;
    }

    void editTimeout()
    {
        QFETCH(QString, entered);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        QFETCH(bool, warns);
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 2000);
        {
            DialogWatcher dialogs;
            dialogs.answerNext(enterText(entered, ok));
            child<QAction>(form, "Pingtimeout1")->trigger();
            QCOMPARE(dialogs.boxes.size(), warns ? 1 : 0);
            if (warns) {
                QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Warning"));
                QCOMPARE(dialogs.boxes[0].text,
                         QStringLiteral("Please choose a valid timeout value"));
                QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Warning);
            }
        }
        // The next Edit Timeout proposes the time-out in force.
        QCOMPARE(proposedTimeout(form), QString::number(expected));
    }

    void lookupToggleChangesOnlyItsOwnColumnOfTheNextRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("rowWithout"); // the next row with the item off
        QTest::newRow("Retrieve MAC")
            << u"RetrieveMAC1"_s << u"RetrieveHOST"_s << u"127.0.0.1|n/a|localhost"_s;
        QTest::newRow("Retrieve Hostname")
            << u"RetrieveHOST"_s << u"RetrieveMAC1"_s << u"127.0.0.1|Unknown|n/a"_s;
    }

    // Each item turns its own lookup off for the sweeps after it, and back on; its check
    // mark shows which. The sweep goes to the loopback address only: the echo answers from
    // this machine, the name comes from its hosts file and the loopback has no MAC address.
    void lookupToggleChangesOnlyItsOwnColumnOfTheNextRows()
    {
        QFETCH(QString, item);
        QFETCH(QString, other);
        QFETCH(QString, rowWithout);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        auto *toggle = child<QAction>(form, item.toLatin1().constData());
        auto *untouched = child<QAction>(form, other.toLatin1().constData());
        typeRange(form, u"127.0.0.1"_s, u"127.0.0.1"_s);
        // Sweeps the loopback address with the worker run here, and waits for its end.
        const auto sweepLoopback = [&] {
            give(form, u"bPing"_s);
            if (sweeps.workers.empty())
                return false;
            sweeps.workers.back()();
            sweeps.workers.clear();
            return QTest::qWaitFor([&] { return isEnabled(form, "bPing"); }, 10'000);
        };

        QVERIFY(sweepLoopback());
        if (logLines(form).join(u'\n').contains(u"ICMP: Error: "_s))
            QSKIP("no ICMP socket opens here (needs root or net.ipv4.ping_group_range)");
        toggle->trigger();
        QVERIFY(!toggle->isChecked() && untouched->isChecked());
        QVERIFY(sweepLoopback());
        toggle->trigger();
        QVERIFY(toggle->isChecked() && untouched->isChecked());
        QVERIFY(sweepLoopback());

        const QString whole = u"127.0.0.1|Unknown|localhost"_s;
        QCOMPARE(tableRows(form), (QStringList{whole, rowWithout, whole}));
    }

    void clearEmptiesTheLogAndTheTable()
    {
        TForm1 form;
        QVERIFY(show(form));
        auto *log = child<QPlainTextEdit>(form, "Memo1");
        log->appendPlainText(QStringLiteral("ICMP: Sending:56 bytes to (10.0.0.1)"));
        QTest::keyClicks(log, QStringLiteral(" typed by the user"));
        QVERIFY(addRow(form, {u"10.0.0.1"_s, u"n/a"_s, u"n/a"_s}));
        QVERIFY(addRow(form, {u"10.0.0.2"_s, u"n/a"_s, u"n/a"_s}));
        DialogWatcher dialogs;

        give(form, QStringLiteral("bClear"));
        QVERIFY(logLines(form).isEmpty());
        QVERIFY(tableRows(form).isEmpty());
        QCOMPARE(
            child<QAbstractItemView>(form, "ListView1")->model()->headerData(0, Qt::Horizontal),
            QStringLiteral("IP Address"));

        give(form, QStringLiteral("bClear")); // nothing left: nothing happens
        QVERIFY(logLines(form).isEmpty());
        QVERIFY(tableRows(form).isEmpty());
        QVERIFY(dialogs.titles.isEmpty());
    }

    void sweepingStateSwitchesOnlyItsFourCommands_data()
    {
        QTest::addColumn<bool>("sweeping");
        QTest::newRow("sweeping") << true;
        QTest::newRow("idle again") << false;
    }

    void sweepingStateSwitchesOnlyItsFourCommands()
    {
        QFETCH(bool, sweeping);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        typeRange(form, QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.9"));
        give(form, QStringLiteral("bPing"));
        if (!sweeping)
            give(form, QStringLiteral("bStop"));
        QCOMPARE(isEnabled(form, "bStop"), sweeping);
        for (const char *name : {"bPing", "bPingHost", "Options1"})
            QVERIFY2(isEnabled(form, name) == !sweeping, name);
        for (const char *name : SteadyCommands)
            QVERIFY2(isEnabled(form, name), name);
    }

    // Enter in either address box starts the sweep as "Quillet" does, and the box keeps the
    // focus; Esc stops it from wherever the focus is, as "Stop" does. Enter while a sweep runs
    // starts nothing more.
    void enterStartsAndEscStops_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("escFrom");
        QTest::newRow("Return in Start IP, Esc in it")
            << u"eSIP"_s << int(Qt::Key_Return) << u"eSIP"_s;
        QTest::newRow("Return in End IP, Esc in the log")
            << u"eEIP"_s << int(Qt::Key_Return) << u"Memo1"_s;
        QTest::newRow("keypad Enter in End IP, Esc in the table")
            << u"eEIP"_s << int(Qt::Key_Enter) << u"ListView1"_s;
    }

    void enterStartsAndEscStops()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(QString, escFrom);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        typeRange(form, u"10.0.0.1"_s, u"10.0.0.9"_s);
        auto *edit = child<QLineEdit>(form, box.toLatin1().constData());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(sweeps.starts, 1);
        QVERIFY(isEnabled(form, "bStop") && !isEnabled(form, "bPing"));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), box == u"eSIP"_s ? u"10.0.0.1"_s : u"10.0.0.9"_s);

        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(sweeps.starts, 1);

        auto *from = child<QWidget>(form, escFrom.toLatin1().constData());
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Escape);
        QTRY_VERIFY(isEnabled(form, "bPing"));
        QVERIFY(!isEnabled(form, "bStop"));
        QCOMPARE(sweeps.starts, 1);
    }

    // A refused range by Enter warns as the button does.
    void enterOnARefusedRangeWarns()
    {
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        typeRange(form, u"10.0.0.250"_s, u"10.0.1.5"_s);
        DialogWatcher dialogs;
        QTest::keyClick(child<QLineEdit>(form, "eEIP"), Qt::Key_Return);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].text, RangeWarning);
        QCOMPARE(sweeps.starts, 0);
    }

    // A click on "Quillet" hands the focus to "Stop", and Stop hands it back, rather than
    // to the next control in the Tab order (the table).
    void theFocusStaysOnTheCommands()
    {
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        typeRange(form, u"10.0.0.1"_s, u"10.0.0.9"_s);
        give(form, u"bPing"_s);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(form, "bStop"));
        give(form, u"bStop"_s);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(form, "bPing"));
    }

    // Alt and a menu's first letter open it; the captions read as they always have.
    void altAndTheFirstLetterOpenTheMenus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("caption");
        QTest::newRow("File") << u"File1"_s << int(Qt::Key_F) << u"File"_s;
        QTest::newRow("Options") << u"Options1"_s << int(Qt::Key_O) << u"Options"_s;
        QTest::newRow("Help") << u"Help1"_s << int(Qt::Key_H) << u"Help"_s;
    }

    void altAndTheFirstLetterOpenTheMenus()
    {
        QFETCH(QString, menu);
        QFETCH(int, key);
        QFETCH(QString, caption);
        TForm1 form;
        QVERIFY(show(form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *opened = child<QMenu>(form, menu.toLatin1().constData());
        QCOMPARE(opened->title().remove(u'&'), caption);
        QTest::keyClick(child<QLineEdit>(form, "eSIP"), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(opened->isVisible());
        QTest::keyClick(opened, Qt::Key_Escape);
        QTRY_VERIFY(!opened->isVisible());
    }

    // The thread starter gives a thread that is not joinable when it cannot start one.
    void aWorkerThatCannotStartLeavesTheWindowSweepingUntilStop()
    {
        TForm1 form(nullptr, [](std::function<void()>) { return std::thread(); });
        QVERIFY(show(form));
        typeRange(form, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
        give(form, QStringLiteral("bPing"));
        QCOMPARE(logLines(form), QStringList{QStringLiteral("ERROR: Ping Thread Failed")});
        QVERIFY(isEnabled(form, "bStop") && !isEnabled(form, "bPing") &&
                !isEnabled(form, "bPingHost") && !isEnabled(form, "Options1"));
        give(form, QStringLiteral("bStop"));
        QVERIFY(!isEnabled(form, "bStop") && isEnabled(form, "bPing") &&
                isEnabled(form, "bPingHost") && isEnabled(form, "Options1"));
    }

    void exitAndCloseBoxCloseAtOnceWithoutAQuestion_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("File, Exit") << true;
        QTest::newRow("close box") << false;
    }

    void exitAndCloseBoxCloseAtOnceWithoutAQuestion()
    {
        QFETCH(bool, byExit);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        typeRange(form, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
        give(form, QStringLiteral("bPing"));
        QCOMPARE(sweeps.workers.size(), 1u);
        DialogWatcher dialogs;
        if (byExit)
            child<QAction>(form, "Exit1")->trigger();
        else
            QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(dialogs.titles.isEmpty());

        // Closing stopped the sweep: its worker, run only now, sends nothing.
        sweeps.workers[0]();
        QTest::qWait(300); // long enough for anything handed over to reach the log
        QCOMPARE(logLines(form), QStringList{});
    }

    // Ping Host's echo thread cannot be started: its sending line stays, the error box
    // shows the system's reason, and the window takes the next commands as before.
    void errorInACommandShowsTheErrorBoxAndTheWindowGoesOn()
    {
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        sweeps.failToStart = true;
        typeRange(form, QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.3"));
        DialogWatcher dialogs;
        dialogs.answerNext(enterText(QStringLiteral("localhost"), true));
        give(form, QStringLiteral("bPingHost"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Quillet 2.0"));
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(dialogs.boxes[0].text, QStringLiteral("Resource temporarily unavailable"));
        QCOMPARE(dialogs.boxes[0].buttons, QMessageBox::Ok);
        QCOMPARE(logLines(form),
                 QStringList{QStringLiteral("ICMP: Sending:56 bytes to (localhost)")});
        QVERIFY(form.isVisible());

        // The window takes the next commands as before.
        QVERIFY(isEnabled(form, "bPing") && isEnabled(form, "bPingHost"));
        sweeps.failToStart = false;
        give(form, QStringLiteral("bPing"));
        QCOMPARE(sweeps.starts, 2);
        QCOMPARE(sweeps.workers.size(), 1u);
        QCOMPARE(dialogs.boxes.size(), 1);
        give(form, QStringLiteral("bBatch"));
        QCOMPARE(dialogs.titles.last(), QStringLiteral("Batch Wizard [10.0.0.1 - 10.0.0.3]"));
    }

    void bannerOpensTheMakersWebAddress()
    {
        TForm1 form;
        QVERIFY(show(form));
        UrlRecorder browser;
        auto *banner = child<QLabel>(form, "Image1");
        QCOMPARE(banner->pixmap().size(), QSize(361, 24));
        QCOMPARE(banner->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(MakerWebAddress)});
        QTest::mouseClick(banner, Qt::RightButton);
        QCOMPARE(browser.opened.size(), 1);
    }

    void batchWizardOpensWithTheBoxTextsAsTyped_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("button") << QStringLiteral("bBatch");
        QTest::newRow("menu item") << QStringLiteral("BatchWizard1");
    }

    void batchWizardOpensWithTheBoxTextsAsTyped()
    {
        QFETCH(QString, command);
        TForm1 form;
        QVERIFY(show(form));
        typeRange(form, QStringLiteral("010.0.0.1"), QStringLiteral("10.0.0.3"));
        DialogWatcher dialogs;
        QString generated;
        dialogs.answerNext(generateInWizard(&generated));
        give(form, command);
        QCOMPARE(dialogs.titles,
                 QStringList{QStringLiteral("Batch Wizard [010.0.0.1 - 10.0.0.3]")});
        QCOMPARE(generated,
                 QStringLiteral("echo off\nping 10.0.0.1 -n 1 -w 50\nping 10.0.0.2 -n 1 -w "
                                "50\nping 10.0.0.3 -n 1 -w 50\npause"));
    }

    void helpMenuOpensAFreshHelpAndAboutEachTime()
    {
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs;
        QString helpText;
        dialogs.answerNext([&](QDialog *dialog) {
            auto *text = dialog->findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
            QTest::keyClicks(text, QStringLiteral("typed"));
            dialog->accept();
        });
        dialogs.answerNext([&](QDialog *dialog) {
            helpText = dialog->findChild<QTextEdit *>(QStringLiteral("RichEdit1"))->toPlainText();
            dialog->accept();
        });
        child<QAction>(form, "Help2")->trigger();
        child<QAction>(form, "Help2")->trigger();
        child<QAction>(form, "About1")->trigger();
        QCOMPARE(dialogs.titles, (QStringList{u"Help"_s, u"Help"_s, u"About"_s}));
        QVERIFY(!helpText.contains(QStringLiteral("typed")));
        QVERIFY(helpText.contains(MakerWebAddress));
    }
};

QUILLET_UI_TEST_MAIN(TestUnit1)
#include "tst_unit1.moc"
