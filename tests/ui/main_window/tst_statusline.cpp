// The status line's texts at the window's own size, the Parallel Sweep item's description and
// a network pasted into the address boxes: no network needed.
#include "core/status/sweep_status.h"
#include "tests/core/held_threads.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/tooltips.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/SweepStatusLine.h"
#include "ui/main_window/Unit1.h"
#include "ui/widgets/ElidedLabel.h"

#include <QtTest>
#include <QtWidgets>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A running line of a sweep of total addresses, half through, with an estimate of the time
// left as a sweep of one address at a time gives it after its first addresses.
StatusLine runningHalfway(std::uint64_t total, bool withHint)
{
    SweepStatus status(total);
    if (withHint)
        status.setParallelPace(5000, 1);
    SweepProgress::Reading reading;
    reading.started = true;
    reading.lastDoneAt = reading.now = 1s;
    status.running(reading);
    reading.done = total / 2 - 1;
    reading.answered = total / 2 - 1;
    reading.lastDoneAt = reading.now = 1s + std::chrono::milliseconds(reading.done / 100);
    return status.running(reading);
}

StatusLine endedWith(std::uint64_t total)
{
    SweepProgress::Reading reading;
    reading.started = reading.finished = true;
    reading.done = reading.answered = total;
    reading.lastDoneAt = 11'545s;
    return SweepStatus(total).ended(reading, handover::SweepEnd::WentThrough);
}

} // namespace

class TestStatusLine : public QObject
{
    Q_OBJECT

private slots:
    // At the window's default width and font every running and summary line shows whole, up
    // to a /8 of 16,777,216 addresses.
    void fitsWholeAtTheDefaultWidth()
    {
        TForm1 form;
        QVERIFY(show(form));
        ElidedLabel *label = statusLabel(form);
        for (const std::uint64_t total : {254ull, 65'024ull, 16'777'216ull}) {
            for (const StatusLine &line : {runningHalfway(total, false), endedWith(total)}) {
                showStatusLine(*label, line);
                QCOMPARE(label->shownText(), QString::fromStdString(line.whole()));
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->shownText()) <=
                             label->contentsRect().width(),
                         qPrintable(label->shownText()));
            }
        }
    }

    // Narrower, whole parts go, the least useful first: never a part of a number, never the
    // time left; the tooltip keeps the whole line.
    void narrowerDropsWholeParts()
    {
        TForm1 form;
        QVERIFY(show(form));
        ElidedLabel *label = statusLabel(form);
        const StatusLine line = runningHalfway(16'777'216, true);
        const QString whole = QString::fromStdString(line.whole());
        QVERIFY2(whole.contains(u"Options \u203a Parallel Sweep: about "_s), qPrintable(whole));
        showStatusLine(*label, line);
        QStringList wholeParts;
        for (const StatusPart &part : line.parts)
            wholeParts << QString::fromStdString(part.text);
        const QString timeLeft = wholeParts[3];
        QVERIFY(timeLeft.endsWith(u" left"_s));

        QStringList seen;
        for (int width = 600; width >= 80; width -= 10) {
            label->setFixedWidth(width);
            const QString shown = label->shownText();
            seen << shown;
            QCOMPARE(label->toolTip(), whole);
            QCOMPARE(label->text(), whole);
            if (width < label->fontMetrics().horizontalAdvance(timeLeft))
                continue;
            QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
                     qPrintable(shown));
            // Every part shown is one of the line's parts, whole, and the time left is there.
            const QStringList shownParts = shown.split(u" \u00b7 "_s);
            for (const QString &part : shownParts)
                QVERIFY2(wholeParts.contains(part), qPrintable(shown));
            QVERIFY2(shownParts.contains(timeLeft), qPrintable(shown));
        }
        // The share went first, then the hosts up, then the count, then the hint.
        QVERIFY(
            seen.contains(QStringList{wholeParts[0], wholeParts[2], timeLeft, wholeParts[4]}.join(
                u" \u00b7 "_s)));
        QVERIFY(
            seen.contains(QStringList{wholeParts[0], timeLeft, wholeParts[4]}.join(u" \u00b7 "_s)));
        QVERIFY(seen.contains(QStringList{timeLeft, wholeParts[4]}.join(u" \u00b7 "_s)));
        QVERIFY(seen.contains(timeLeft));
    }

    // The tooltip may hold text from outside, such as the path the program was started
    // from: a path that looks like markup reads as the characters it holds.
    void theTooltipShowsOutsideTextAsPlainText()
    {
        TForm1 form;
        QVERIFY(show(form));
        ElidedLabel *label = statusLabel(form);
        StatusLine line = endedWith(254);
        line.details = "To allow it: sudo setcap cap_net_raw+ep '/opt/<b>x</b><img "
                       "src=/dev/zero>/quillet-probe'\nA & B";
        showStatusLine(*label, line);
        QToolTip::hideText();
        const QPoint at = label->rect().center();
        QHelpEvent hover(QEvent::ToolTip, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &hover);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(readAsShown(QToolTip::text()), QString::fromStdString(line.details));
    }

    // The option says what it does where a user looks: the status bar and its tooltip.
    void parallelSweepSaysWhatItDoes()
    {
        TForm1 form;
        QVERIFY(show(form));
        auto *item = child<QAction>(form, "ParallelSweep1");
        const QString tip = u"Sweep many addresses at once: a /24 in about a second"_s;
        QCOMPARE(item->statusTip(), tip);
        QCOMPARE(item->toolTip(), tip);
        QVERIFY(child<QMenu>(form, "Options1")->toolTipsVisible());
    }

    // A network pasted into either box fills both with its host addresses and says so; a
    // pasted range fills them with its ends and tells what they sweep, as typed boxes do. What
    // the boxes held before makes no difference.
    void aPastedNetworkFillsBothBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("said");
        QTest::newRow("/24 into Start IP")
            << u"eSIP"_s << u"198.18.0.0/24"_s << u"198.18.0.1"_s << u"198.18.0.254"_s
            << u"198.18.0.0/24: its 254 host addresses, 198.18.0.1 to 198.18.0.254"_s;
        QTest::newRow("/15 into End IP, any address of it")
            << u"eEIP"_s << u"198.19.7.7/15"_s << u"198.18.0.1"_s << u"198.19.255.254"_s
            << u"198.19.7.7/15: 130,048 of its 131,070 host addresses, 198.18.0.1 to "
               u"198.19.255.254 (octet 4 from 1 to 254)"_s;
        QTest::newRow("/31") << u"eSIP"_s << u"198.18.0.9/31"_s << u"198.18.0.8"_s
                             << u"198.18.0.9"_s
                             << u"198.18.0.9/31: its 2 host addresses, 198.18.0.8 to 198.18.0.9"_s;
        QTest::newRow("/32") << u"eSIP"_s << u" 198.18.0.9/32\n"_s << u"198.18.0.9"_s
                             << u"198.18.0.9"_s << u"198.18.0.9/32: its one address, 198.18.0.9"_s;
        QTest::newRow("two addresses")
            << u"eEIP"_s << u"198.18.0.1-198.18.1.9"_s << u"198.18.0.1"_s << u"198.18.1.9"_s
            << u"18 addresses: 198.18.0\u20131.1\u20139"_s;
        QTest::newRow("an address and its last octet")
            << u"eSIP"_s << u"198.18.0.1-9"_s << u"198.18.0.1"_s << u"198.18.0.9"_s
            << u"9 addresses: 198.18.0.1\u20139"_s;
    }
    void aPastedNetworkFillsBothBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        TForm1 form;
        QVERIFY(show(form));
        typeRange(form, u"198.18.0.1"_s, u"198.18.0.5"_s);
        auto *target = child<QLineEdit>(form, box.toLatin1().constData());
        target->setFocus();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QTEST(child<QLineEdit>(form, "eSIP")->text(), "first");
        QTEST(child<QLineEdit>(form, "eEIP")->text(), "last");
        QTEST(statusLabel(form)->text(), "said");
        QVERIFY(form.statusBar()->currentMessage().isEmpty()); // nothing hides the line
    }

    // While no sweep runs, the status line tells what the boxes would sweep as they are
    // typed, or which octet ends below its start; "Quillet" still warns in its own words.
    void theTypedRangeIsToldBeforeItRuns_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("said");
        QTest::newRow("across octet 3")
            << u"198.18.0.1"_s << u"198.18.1.9"_s << u"18 addresses: 198.18.0\u20131.1\u20139"_s;
        QTest::newRow("one address")
            << u"198.18.0.1"_s << u"198.18.0.1"_s << u"1 address: 198.18.0.1"_s;
        QTest::newRow("octet 4 below its start")
            << u"198.18.0.250"_s << u"198.18.1.5"_s
            << u"Not a range: octet 4 ends at 5, below its start 250"_s;
        QTest::newRow("End IP not typed whole") << u"198.18.0.1"_s << u"198.18."_s << QString();
    }
    void theTypedRangeIsToldBeforeItRuns()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, said);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        typeRange(form, start, end);
        QCOMPARE(statusLabel(form)->text(), said);
        DialogWatcher dialogs;
        give(form, u"bPing"_s);
        if (said.startsWith(u"Not a range"_s)) {
            QCOMPARE(dialogs.boxes.size(), 1);
            QCOMPARE(dialogs.boxes[0].text, u"Problem with IP range, please check and try again"_s);
        }
        if (sweeps.starts > 0)
            give(form, u"bStop"_s);
    }

    // What a paste filled in gives way to the sweep's own line as soon as one starts, and
    // nothing said of the boxes covers the line of a sweep under way.
    void theBoxesNeverHideTheSweepsLine()
    {
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        auto *start = child<QLineEdit>(form, "eSIP");
        start->setFocus();
        QGuiApplication::clipboard()->setText(u"198.18.0.0/20"_s);
        QTest::keyClick(start, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(statusLabel(form)->text().startsWith(u"198.18.0.0/20: "_s));
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(sweeps.starts, 1);
        const QString running = statusLabel(form)->text();
        QVERIFY2(running.startsWith(u"0 of 4,064"_s), qPrintable(running));
        retype(start, u"198.18.0.7"_s);
        QCOMPARE(statusLabel(form)->text(), running);
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        give(form, u"bStop"_s);
    }

    // Anything else pasted stays as pasted, for the range check to judge; typed keys stay as
    // the key filter has them, and a typed "/" shows how to give a network.
    void otherTextAndTypedKeysStayAsTheyWere()
    {
        TForm1 form;
        QVERIFY(show(form));
        typeRange(form, u"198.18.0.1"_s, u"198.18.0.5"_s);
        auto *start = child<QLineEdit>(form, "eSIP");
        start->setFocus();
        QGuiApplication::clipboard()->setText(u"198.18.0.0/7"_s);
        QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(start, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(start->text(), u"198.18.0.0/7"_s);
        QCOMPARE(child<QLineEdit>(form, "eEIP")->text(), u"198.18.0.5"_s);
        QCOMPARE(statusLabel(form)->text(), QString()); // no address in Start IP

        retype(start, u"198.18.100.0"_s);
        QVERIFY(!QToolTip::isVisible());
        typeText(start, u"/24"_s);
        QCOMPARE(start->text(), u"198.18.100.024"_s);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), u"Paste a.b.c.d/nn, or type the last address in End IP"_s);
    }
};

QUILLET_UI_TEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
