// What the status line tells of real sweeps in the network lab: the hint at a parallel sweep,
// what Stop waits for, why a sweep found nothing, and what changed since the last sweep.
#include "tests/core/raw_capability.h"
#include "tests/lab/lab_hosts.h"
#include "tests/lab/ping_sockets.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"
#include "ui/widgets/ElidedLabel.h"

#include <QtTest>
#include <QtWidgets>

namespace {

void sweep(TForm1 &form, const QString &start, const QString &end, bool parallel)
{
    child<QAction>(form, "ParallelSweep1")->setChecked(parallel);
    startSweep(form, start, end);
}

// Gives the client's own network card one more address, or takes one away.
[[nodiscard]] bool clientAddress(const char *change, const char *address)
{
    return QProcess::execute(u"ip"_s, {u"addr"_s, QLatin1String(change),
                                       QLatin1String(address) + u"/24"_s, u"dev"_s, u"lab0"_s}) ==
           0;
}

// Starts the window's sweeps on threads that have CAP_NET_RAW, or do not.
SweepThreads::Starter threadsWith(bool rawCapability)
{
    if (rawCapability)
        return SweepThreads::defaultStarter;
    return startingWithoutRawCapability();
}

// Moves the lab's mover to another address of the segment, and back when it goes.
class MovedHost
{
public:
    MovedHost() { moved_ = move(lab::Mover, lab::MovedTo); }
    ~MovedHost()
    {
        if (moved_)
            move(lab::MovedTo, lab::Mover);
    }
    MovedHost(const MovedHost &) = delete;
    MovedHost &operator=(const MovedHost &) = delete;
    bool moved() const { return moved_; }

private:
    static bool move(const char *from, const char *to)
    {
        const QString mover = qEnvironmentVariable("QUILLET_LAB_MOVER");
        const auto ip = [&](const char *change, const char *address) {
            return QProcess::execute(u"ip"_s,
                                     {u"-n"_s, mover, u"addr"_s, QLatin1String(change),
                                      QLatin1String(address) + u"/24"_s, u"dev"_s, u"lab0"_s}) == 0;
        };
        return !mover.isEmpty() && ip("del", from) && ip("add", to);
    }
    bool moved_ = false;
};

// Makes the lab's mover ignore every echo, so that it answers only ARP, and answer again when
// it goes.
class MoverIgnoresPing
{
public:
    MoverIgnoresPing() { ignoring_ = ignore(true); }
    ~MoverIgnoresPing()
    {
        if (ignoring_)
            ignore(false);
    }
    MoverIgnoresPing(const MoverIgnoresPing &) = delete;
    MoverIgnoresPing &operator=(const MoverIgnoresPing &) = delete;
    bool ignoring() const { return ignoring_; }

private:
    static bool ignore(bool on)
    {
        const QString mover = qEnvironmentVariable("QUILLET_LAB_MOVER");
        return !mover.isEmpty() &&
               QProcess::execute(u"ip"_s, {u"netns"_s, u"exec"_s, mover, u"sysctl"_s, u"-qw"_s,
                                           on ? u"net.ipv4.icmp_echo_ignore_all=1"_s
                                              : u"net.ipv4.icmp_echo_ignore_all=0"_s}) == 0;
    }
    bool ignoring_ = false;
};

// Takes CAP_NET_RAW from the window's thread, and so from the sweeps it starts, as for a user
// without it; gives it back when it goes.
class WithoutRawCapability
{
public:
    WithoutRawCapability() { dropped_ = dropRawSocketCapability(); }
    ~WithoutRawCapability()
    {
        if (dropped_)
            raiseRawSocketCapability();
    }
    WithoutRawCapability(const WithoutRawCapability &) = delete;
    WithoutRawCapability &operator=(const WithoutRawCapability &) = delete;
    bool dropped() const { return dropped_; }

private:
    bool dropped_ = false;
};

} // namespace

class TestTelling : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!lab::present())
            QSKIP("needs the network lab");
    }

    // A long sweep of one address at a time tells what a parallel one would take, also at the
    // window's own width.
    void aLongSequentialSweepHintsAtTheParallelOne()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 1000);
        sweep(form, QLatin1String(lab::WideFirst), QLatin1String(lab::WideLast), false);
        const QRegularExpression hint(u"\u00b7 Options \u203a Parallel Sweep: about \\d+ s$"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hint.match(statusLabel(form)->text()).hasMatch(), 10000);
        QVERIFY2(hint.match(statusLabel(form)->shownText()).hasMatch(),
                 qPrintable(statusLabel(form)->shownText()));
        QVERIFY(statusLabel(form)->shownText().contains(u" left \u00b7 "_s));
        give(form, u"bStop"_s);
        QTRY_VERIFY_WITH_TIMEOUT(statusLabel(form)->text().startsWith(u"Stopped after "_s), 5000);
    }

    // A click on the hint sweeps the rest of the range in parallel: the hint goes, the option
    // is ticked, and the sweep ends soon with every address of the range in the log once, in
    // range order (one at a time, its vacant addresses would take over an hour).
    void aClickOnTheHintSweepsTheRestInParallel()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 1000);
        sweep(form, QLatin1String(lab::WideFirst), QLatin1String(lab::WideLast), false);
        ElidedLabel *label = statusLabel(form);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(u"Options \u203a Parallel Sweep: "_s),
                                 10000);
        QVERIFY(label->toolTip().contains(u"Ctrl+P"_s));
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(child<QAction>(form, "ParallelSweep1")->isChecked());
        QTRY_VERIFY(!label->text().contains(u"Parallel Sweep"_s));
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 60000);
        QVERIFY2(label->text().startsWith(u"4,064 addresses in "_s), qPrintable(label->text()));

        QStringList expected;
        const auto range = parseAddressRange(lab::WideFirst, lab::WideLast);
        RangeWalker walker(*range);
        for (Octets address; walker.next(address);)
            expected << u"ICMP: Sending:56 bytes to (%1)"_s.arg(
                QString::fromStdString(dottedText(address)));
        QCOMPARE(logLines(form).filter(u"ICMP: Sending:"_s), expected);
        QStringList live;
        for (const char *host : lab::WideLive)
            live << QLatin1String(host);
        QStringList found;
        for (const QString &row : tableRows(form))
            found << row.section(u'|', 0, 0);
        QCOMPARE(found, live);
    }

    // Stop says how many echoes it still waits for until the last is in; the final count
    // comes after every row and line, and nothing arrives after it.
    void stopSaysWhatItWaitsForAndNothingComesAfterTheFinalCount()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 2000);
        // Behind the router, where only the far host answers.
        sweep(form, u"198.18.1.1"_s, u"198.18.1.254"_s, true);
        // Every echo is out within a few milliseconds, and none has timed out yet.
        QTest::qWait(300);
        give(form, u"bStop"_s);
        const QString stopping = statusLabel(form)->text();
        const QRegularExpression waits(
            u"^Stopping: (\\d+) echoes already sent finish within ([12]) s$"_s);
        const auto match = waits.match(stopping);
        QVERIFY2(match.hasMatch(), qPrintable(stopping));
        QVERIFY(match.captured(1).toInt() > 1);
        QTRY_VERIFY_WITH_TIMEOUT(statusLabel(form)->text().startsWith(u"Stopped after "_s), 5000);
        const QString final = statusLabel(form)->text();
        const int lines = logLines(form).size();
        const QStringList rows = tableRows(form);
        // Every address sent to is in the log, and counted.
        const int done = final.section(u' ', 2, 2).remove(u',').toInt();
        QCOMPARE(logLines(form).filter(u"ICMP: Sending:"_s).size(), done);
        QTest::qWait(2500); // longer than any echo was out
        QCOMPARE(logLines(form).size(), lines);
        QCOMPARE(tableRows(form), rows);
        QCOMPARE(statusLabel(form)->text(), final);
    }

    // Addresses that ended in errors are counted with the first one's reason; the tooltip
    // has the log's line.
    void aSweepThatFoundNothingSaysWhy_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("one at a time") << false;
        QTest::newRow("parallel") << true;
    }
    void aSweepThatFoundNothingSaysWhy()
    {
        QFETCH(bool, parallel);
        TForm1 form;
        QVERIFY(show(form));
        // No route leads there.
        sweep(form, u"198.19.255.1"_s, u"198.19.255.3"_s, parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 10000);
        const QString summary = statusLabel(form)->text();
        QVERIFY2(summary.endsWith(u" \u00b7 0 answered \u00b7 3 errors: Network is unreachable"_s),
                 qPrintable(summary));
        // At the window's own width at least the reason shows, whole.
        QVERIFY2(statusLabel(form)->shownText().endsWith(
                     u"0 answered \u00b7 3 errors: Network is unreachable"_s),
                 qPrintable(statusLabel(form)->shownText()));
        const QStringList errors = logLines(form).filter(u"ICMP: Error: "_s);
        QCOMPARE(errors.size(), 3);
        QCOMPARE(statusLabel(form)->toolTip(), errors.first());
    }

    // A host that answers ARP and drops every echo: the summary counts it, and with Options ›
    // Show Hosts That Ignore Ping it has a row with its MAC and name, marked in its tooltip.
    // Two cards for one address are a conflict, which a parallel sweep asking by ARP itself
    // tells. Either engine, either kind of socket, with CAP_NET_RAW or without.
    void hostsThatIgnorePing_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::addColumn<bool>("pingSockets");
        QTest::addColumn<bool>("rawCapability");
        QTest::newRow("one at a time, ping socket") << false << true << true;
        QTest::newRow("one at a time, raw socket") << false << false << true;
        QTest::newRow("parallel, ping socket") << true << true << true;
        QTest::newRow("parallel, raw socket") << true << false << true;
        QTest::newRow("parallel without CAP_NET_RAW") << true << true << false;
    }
    void hostsThatIgnorePing()
    {
        QFETCH(bool, parallel);
        QFETCH(bool, pingSockets);
        QFETCH(bool, rawCapability);
        const lab::PingSockets sockets(pingSockets);
        TForm1 form(nullptr, threadsWith(rawCapability));
        QVERIFY(show(form));
        enterTimeout(form, 400);
        auto *label = statusLabel(form);
        const QString echoHost = QLatin1String(lab::EchoHost);
        const QString silent = QLatin1String(lab::SilentHost);
        // Without CAP_NET_RAW the kernel's request shows the host, which it sends only for an
        // address it holds no entry for: the sweep before left one.
        const auto forget = [rawCapability](const QString &host) {
            return rawCapability || QProcess::execute(u"ip"_s, {u"neigh"_s, u"flush"_s, u"to"_s,
                                                                host, u"dev"_s, u"lab0"_s}) == 0;
        };

        QVERIFY(forget(silent));
        sweep(form, echoHost, QLatin1String(lab::Vacant), parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        QVERIFY2(label->text().endsWith(u" \u00b7 1 answered \u00b7 1 more answer only ARP"_s),
                 qPrintable(label->text()));
        QCOMPARE(tableRows(form).size(), 1);
        QVERIFY(logLines(form).filter(u"ARP"_s).isEmpty());

        QAction *option = child<QAction>(form, "ShowArpOnly1");
        option->trigger();
        QVERIFY(option->isChecked());
        QVERIFY(forget(silent));
        sweep(form, echoHost, QLatin1String(lab::Vacant), parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        QVERIFY2(label->text().contains(u" \u00b7 1 answered \u00b7 1 more answer only ARP"_s),
                 qPrintable(label->text()));
        const QStringList rows = tableRows(form);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.last(), silent + u'|' + QLatin1String(lab::SilentHostMac) + u'|' +
                                  QLatin1String(lab::SilentHostName));
        QAbstractItemModel *table = child<QAbstractItemView>(form, "ListView1")->model();
        const QModelIndex address = table->index(2, 0);
        QVERIFY(address.data(Qt::FontRole).value<QFont>().italic());
        QVERIFY2(address.data(Qt::AccessibleDescriptionRole)
                     .toString()
                     .contains(u"Answers ARP, not ping"_s),
                 qPrintable(address.data(Qt::AccessibleDescriptionRole).toString()));
        QCOMPARE(logLines(form).filter(u"ARP: "_s),
                 QStringList{u"ARP: "_s + silent + u" answered ARP, not the echo: "_s +
                             QLatin1String(lab::SilentHostMac)});

        give(form, u"bClear"_s);
        const QString conflict = QLatin1String(lab::Conflict);
        QVERIFY(forget(conflict));
        sweep(form, conflict, conflict, parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        QCOMPARE(tableRows(form).size(), 1);
        const QString macTip = table->index(0, 1).data(Qt::ToolTipRole).toString();
        const bool toldOfConflict = parallel && rawCapability;
        QCOMPARE(label->text().contains(u"1 address conflict"_s), toldOfConflict);
        QCOMPARE(logLines(form).filter(u"ARP: address conflict: "_s).size(),
                 toldOfConflict ? 1 : 0);
        for (const char *mac : lab::ConflictMacs)
            QVERIFY2(!toldOfConflict || macTip.contains(QLatin1String(mac)), qPrintable(macTip));
    }

    // With ping sockets open but without CAP_NET_RAW and with no probe program that holds it,
    // a sweep cannot ask by ARP: it says once, in the log and in its summary, that it did not
    // look for hosts that ignore ping (a parallel one) or did not check again those this
    // computer knew (one address at a time, where the kernel still asks for the others), and
    // does not call gone the host that answered only ARP in the sweep before, which could
    // look; nor, when a later sweep looks again and finds it, new.
    void aSweepThatCannotAskByArpComparesNothingItDidNotLookFor_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::addColumn<QString>("notLookedFor");
        QTest::newRow("parallel")
            << true << u"Hosts that ignore ping and address conflicts were not looked for: "_s;
        QTest::newRow("one at a time")
            << false
            << u"Hosts that ignore ping that this computer knew already were not checked again: "_s;
    }
    void aSweepThatCannotAskByArpComparesNothingItDidNotLookFor()
    {
        QFETCH(bool, parallel);
        QFETCH(QString, notLookedFor);
        const lab::PingSockets sockets(true);
        const MoverIgnoresPing ignoring;
        QVERIFY(ignoring.ignoring());
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 300);
        child<QAction>(form, "ShowArpOnly1")->trigger();
        const QString first = u"198.18.0.76"_s;
        const QString mover = QLatin1String(lab::Mover);
        auto *label = statusLabel(form);
        QAbstractItemModel *table = child<QAbstractItemView>(form, "ListView1")->model();

        sweep(form, first, mover, parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        QCOMPARE(tableRows(form).size(), 1);
        QVERIFY(tableRows(form).constFirst().startsWith(mover + u'|'));
        QVERIFY2(!label->text().contains(notLookedFor), qPrintable(label->text()));

        {
            const WithoutRawCapability withoutCapability;
            QVERIFY(withoutCapability.dropped());
            const MovedHost moved; // out of the range: no echo and no ARP would find it
            QVERIFY(moved.moved());
            // Nor the entry that the first sweep left in the neighbour table.
            QCOMPARE(QProcess::execute(
                         u"ip"_s, {u"neigh"_s, u"flush"_s, u"to"_s, mover, u"dev"_s, u"lab0"_s}),
                     0);
            sweep(form, first, mover, parallel);
            QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        }
        QCOMPARE(tableRows(form).size(), 1);
        const QStringList said = logLines(form).filter(notLookedFor);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.constFirst().startsWith(notLookedFor + u"the probe program "_s),
                 qPrintable(said.constFirst()));
        QVERIFY2(label->text().contains(said.constFirst()), qPrintable(label->text()));
        QVERIFY2(label->text().contains(u" \u00b7 0 new, 0 gone since "_s),
                 qPrintable(label->text()));
        // The advice names the probe program, never the window's.
        QVERIFY2(label->toolTip().contains(u"quillet-probe"_s), qPrintable(label->toolTip()));
        QVERIFY(!table->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());

        sweep(form, first, mover, parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        QCOMPARE(tableRows(form).size(), 2);
        QVERIFY2(label->text().contains(u" \u00b7 0 new, 0 gone since "_s),
                 qPrintable(label->text()));
        QVERIFY2(!label->text().contains(notLookedFor), qPrintable(label->text()));
        QCOMPARE(logLines(form).filter(notLookedFor).size(), 1);
        QVERIFY(!table->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    }

    // A card that answers at another address than last time has moved: the summary says so
    // rather than one new and one gone, and the old address's row is marked as gone.
    void aCardThatMovedIsFollowed_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("one at a time") << false;
        QTest::newRow("parallel") << true;
    }
    void aCardThatMovedIsFollowed()
    {
        QFETCH(bool, parallel);
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 300);
        const QString first = u"198.18.0.76"_s;
        const QString last = QLatin1String(lab::MovedTo);
        const QTime firstStarted = QTime::currentTime();
        sweep(form, first, last, parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        const QStringList firstSpanned = minutesSpanned(firstStarted, QTime::currentTime());
        QCOMPARE(tableRows(form).size(), 1);

        const MovedHost moved;
        QVERIFY(moved.moved());
        const QTime secondStarted = QTime::currentTime();
        sweep(form, first, last, parallel);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        const QStringList secondSpanned = minutesSpanned(secondStarted, QTime::currentTime());
        auto *label = statusLabel(form);
        const QString madeAt = label->text().right(5);
        QVERIFY2(firstSpanned.contains(madeAt), qPrintable(label->text()));
        QVERIFY2(label->text().endsWith(u" \u00b7 0 new, 0 gone, 1 moved since "_s + madeAt),
                 qPrintable(label->text()));
        QCOMPARE(label->toolTip(),
                 u"Moved since %1:\n  %2 \u2192 %3 (%4)"_s.arg(madeAt, QLatin1String(lab::Mover),
                                                               last, QLatin1String(lab::MoverMac)));
        QCOMPARE(tableRows(form),
                 (QStringList{QLatin1String(lab::Mover) + u'|' + QLatin1String(lab::MoverMac) +
                                  u"|Unknown"_s,
                              last + u'|' + QLatin1String(lab::MoverMac) + u"|Unknown"_s}));
        QAbstractItemModel *table = child<QAbstractItemView>(form, "ListView1")->model();
        const QModelIndex before = table->index(0, 0);
        QVERIFY(before.data(Qt::FontRole).value<QFont>().strikeOut());
        const QString gone = before.data(Qt::AccessibleDescriptionRole).toString();
        QVERIFY2(gone.startsWith(u"Gone from the sweep of this range at "_s) &&
                     secondSpanned.contains(gone.right(5)),
                 qPrintable(gone));
        QVERIFY(!table->index(1, 0).data(Qt::FontRole).value<QFont>().strikeOut());
    }

    // A sweep that sent nothing (no route leads to its addresses) says nothing of hosts new
    // or gone, even when the same range was swept before.
    void aSweepThatSentNothingIsNotCompared_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("one at a time") << false;
        QTest::newRow("parallel") << true;
    }
    void aSweepThatSentNothingIsNotCompared()
    {
        QFETCH(bool, parallel);
        TForm1 form;
        QVERIFY(show(form));
        for (int time = 0; time < 2; ++time) {
            sweep(form, u"198.19.255.1"_s, u"198.19.255.3"_s, parallel);
            QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 10000);
            const QString summary = statusLabel(form)->text();
            QVERIFY2(summary.endsWith(u"3 errors: Network is unreachable"_s), qPrintable(summary));
            QVERIFY2(!summary.contains(u"since"_s), qPrintable(summary));
        }
    }

    // The system refuses an echo to this network's broadcast address ("Permission denied");
    // the summary's tooltip says which address that is.
    void aBroadcastAddressIsNamed()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 300);
        sweep(form, u"198.18.0.254"_s, u"198.18.0.255"_s, false);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 10000);
        const QString summary = statusLabel(form)->text();
        QVERIFY2(summary.endsWith(u"1 error: Permission denied"_s), qPrintable(summary));
        QVERIFY2(statusLabel(form)->toolTip().endsWith(
                     u"\n198.18.0.255 is this network's broadcast address"_s),
                 qPrintable(statusLabel(form)->toolTip()));
    }

    // A whole sweep of a range swept before tells which hosts are new and which are gone, and

    // A whole sweep of a range swept before tells which hosts are new and which are gone, and
    // marks the new hosts' rows until Clear; the log and the rows' texts stay as they were.
    void aRepeatedSweepTellsWhatChanged()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 300);
        QVERIFY(clientAddress("add", "198.18.0.8"));
        const QTime firstStarted = QTime::currentTime();
        sweep(form, QLatin1String(lab::Client), u"198.18.0.9"_s, false);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        const QStringList firstSpanned = minutesSpanned(firstStarted, QTime::currentTime());
        QVERIFY(!statusLabel(form)->text().contains(u" new, "_s));

        QVERIFY(clientAddress("del", "198.18.0.8"));
        QVERIFY(clientAddress("add", "198.18.0.9"));
        const int firstRow = tableRows(form).size();
        sweep(form, QLatin1String(lab::Client), u"198.18.0.9"_s, true);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        QVERIFY(clientAddress("del", "198.18.0.9"));

        auto *label = statusLabel(form);
        const QString madeAt = label->text().right(5);
        QVERIFY2(firstSpanned.contains(madeAt), qPrintable(label->text()));
        QVERIFY2(label->text().endsWith(u" \u00b7 1 new, 1 gone since "_s + madeAt),
                 qPrintable(label->text()));
        QVERIFY2(label->shownText().endsWith(u" \u00b7 1 new, 1 gone since "_s + madeAt),
                 qPrintable(label->shownText()));
        QCOMPARE(label->toolTip(),
                 u"New since %1:\n  198.18.0.9\nGone since %1:\n  198.18.0.8"_s.arg(madeAt));

        // The new host's address shows in bold, the gone one's row of the first sweep struck
        // through, and each says why; the others as ever.
        QAbstractItemModel *table = child<QAbstractItemView>(form, "ListView1")->model();
        QCOMPARE(table->rowCount(), firstRow + 4);
        for (int row = 0; row < table->rowCount(); ++row) {
            const QModelIndex address = table->index(row, 0);
            const bool isNew = address.data().toString() == u"198.18.0.9"_s;
            const bool isGone = address.data().toString() == u"198.18.0.8"_s;
            QCOMPARE(address.data(Qt::FontRole).value<QFont>().bold(), isNew);
            QCOMPARE(address.data(Qt::FontRole).value<QFont>().strikeOut(), isGone);
            QCOMPARE(address.data(Qt::AccessibleDescriptionRole).toString().isEmpty(),
                     !isNew && !isGone);
        }
        QVERIFY(logLines(form).filter(u"new"_s, Qt::CaseInsensitive).isEmpty());

        give(form, u"bClear"_s);
        sweep(form, QLatin1String(lab::Client), QLatin1String(lab::Client), false);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        QCOMPARE(table->rowCount(), 1);
        QVERIFY(!table->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    }
};

QUILLET_UI_TEST_MAIN(TestTelling)
#include "tst_telling.moc"
