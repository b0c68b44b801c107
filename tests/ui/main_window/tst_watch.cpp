// Options › Watch This Range in the network lab: rounds until Stop, each on an empty table,
// one log line per change, the round and the next one's start in the status line, and the
// desktop told of new devices through its notification service while the window is in the
// background.
#include "tests/lab/lab_hosts.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>
#include <QtWidgets>

namespace {

// Runs an ip command in the mover's namespace: "del"/"add" one of its addresses.
[[nodiscard]] bool moverAddress(const char *change, const char *address)
{
    const QString mover = qEnvironmentVariable("QUILLET_LAB_MOVER");
    return !mover.isEmpty() &&
           QProcess::execute(u"ip"_s, {u"-n"_s, mover, u"addr"_s, QLatin1String(change),
                                       QLatin1String(address) + u"/24"_s, u"dev"_s, u"lab0"_s}) ==
               0;
}

// The lines of the log that tell a watched round's changes: "12:05:31 New: …".
QStringList changeLines(TForm1 &form)
{
    static const QRegularExpression change(
        u"^\\d\\d:\\d\\d:\\d\\d (New|Gone|Moved|Other card|Conflict): "_s);
    QStringList lines;
    for (const QString &line : logLines(form))
        if (change.match(line).hasMatch())
            lines << line.mid(9); // without the time
    return lines;
}

// Waits until the given round has ended and the next one is due.
[[nodiscard]] bool roundEnded(TForm1 &form, int round)
{
    const QString begins = u"Round %1 \u00b7 "_s.arg(round);
    return QTest::qWaitFor(
        [&] {
            const QString text = statusLabel(form)->text();
            return text.startsWith(begins) && text.contains(u"next round at "_s);
        },
        40'000);
}

// A stand-in for the desktop's notification service on a bus of the test's own: it notes
// each notice's summary, and answers none of them, as a service that hangs would.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &,
                const QStringList &, const QVariantMap &, int, const QDBusMessage &message)
    {
        summaries << summary;
        message.setDelayedReply(true); // and never replied to
        return 0;
    }
};

} // namespace

class TestWatch : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!lab::present())
            QSKIP("needs the network lab");
    }

    // The period's box takes 10 to 3,600 seconds and proposes 300; the item is off at start.
    void thePeriodAndTheItem()
    {
        TForm1 form;
        auto *item = child<QAction>(form, "WatchRange1");
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        auto *period = child<QSpinBox>(form, "WatchPeriod1");
        QCOMPARE(period->value(), 300);
        QCOMPARE(period->minimum(), 10);
        QCOMPARE(period->maximum(), 3600);
    }

    // A host that comes, moves and goes between rounds: each round's table holds that round
    // alone, each change is one line with its time, the status line names the round and the
    // next one's start, and Stop ends the rounds. The desktop, on a bus of the test's own
    // whose service never answers, is told of the new device, and the window never waits.
    void aHostComesMovesAndGoes()
    {
        QProcess bus;
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY(bus.waitForReadyRead(10'000));
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection serviceBus =
            QDBusConnection::connectToBus(QString::fromLatin1(address), u"service"_s);
        NotificationService service;
        QVERIFY(serviceBus.registerObject(u"/org/freedesktop/Notifications"_s, &service,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(u"org.freedesktop.Notifications"_s));

        // Not shown: never the active window, so the desktop is told.
        TForm1 form;
        enterTimeout(form, 300);
        child<QAction>(form, "ParallelSweep1")->setChecked(true);
        child<QAction>(form, "WatchRange1")->setChecked(true);
        child<QSpinBox>(form, "WatchPeriod1")->setValue(10);
        const QString mover = QLatin1String(lab::Mover);
        const QString movedTo = QLatin1String(lab::MovedTo);
        const QString mac = QLatin1String(lab::MoverMac);
        // The lab's cards are locally administered: that stands where a maker would.
        const QString card = mac + u" (Locally administered)"_s;
        const QString first = u"198.18.0.76"_s;
        const QString last = u"198.18.0.79"_s;
        startSweep(form, first, last);
        QVERIFY(isSweeping(form));

        QVERIFY(roundEnded(form, 1));
        QCOMPARE(tableRows(form), QStringList{mover + u'|' + mac + u"|Unknown"_s});
        QCOMPARE(changeLines(form), QStringList{});
        QVERIFY(isSweeping(form)); // Stop stays on between rounds

        QVERIFY(moverAddress("del", lab::Mover));
        QVERIFY(moverAddress("add", lab::MovedTo));
        QVERIFY(roundEnded(form, 2));
        QCOMPARE(tableRows(form), QStringList{movedTo + u'|' + mac + u"|Unknown"_s});
        QCOMPARE(changeLines(form),
                 QStringList{u"Moved: %1 \u2192 %2 %3"_s.arg(mover, movedTo, card)});

        QVERIFY(moverAddress("del", lab::MovedTo));
        QVERIFY(roundEnded(form, 3));
        QCOMPARE(tableRows(form), QStringList{});
        QCOMPARE(changeLines(form).mid(1), QStringList{u"Gone: %1 %2"_s.arg(movedTo, card)});

        QVERIFY(moverAddress("add", lab::Mover));
        QVERIFY(roundEnded(form, 4));
        QCOMPARE(changeLines(form).mid(2), QStringList{u"New: %1 %2"_s.arg(mover, card)});
        QTRY_COMPARE_WITH_TIMEOUT(service.summaries, QStringList{u"New: %1 %2"_s.arg(mover, card)},
                                  10'000);

        give(form, u"bStop"_s);
        QVERIFY(isIdle(form));
        const QString stopped = statusLabel(form)->text();
        QVERIFY2(stopped.startsWith(u"Round 4 \u00b7 "_s) && !stopped.contains(u"next round"_s),
                 qPrintable(stopped));
        // No round follows.
        QTest::qWait(11'000);
        QCOMPARE(statusLabel(form)->text(), stopped);
        QVERIFY(isIdle(form));
        bus.kill();
        bus.waitForFinished();
    }
};

QUILLET_UI_TEST_MAIN(TestWatch)
#include "tst_watch.moc"
