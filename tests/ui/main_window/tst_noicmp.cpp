#include "core/probe/privileges.h"
#include "tests/ui/dialog_watcher.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <cstdlib>

// The main window where no ICMP socket can be opened (run through without_icmp.sh).
class TestNoIcmp : public QObject
{
    Q_OBJECT

    const QString noSocket =
        u"Cannot open an ICMP socket: Operation not permitted (allow ICMP with sysctl "
        u"net.ipv4.ping_group_range or setcap cap_net_raw+ep on quillet-probe)"_s;

private slots:
    void init()
    {
        if (std::getenv("QUILLET_WITHOUT_ICMP") == nullptr)
            QSKIP("needs a namespace without ICMP permission");
    }

    // One line says why and what to do, the sweep ends and the window is idle again; Ping
    // Host shows the same message in its error box.
    void saysSoOnceThenTurnsIdle()
    {
        TForm1 form;
        QVERIFY(show(form));
        child<QLineEdit>(form, "eSIP")->setText(u"127.0.0.1"_s);
        child<QLineEdit>(form, "eEIP")->setText(u"127.0.0.50"_s);
        give(form, u"bPing"_s);
        QTRY_VERIFY_WITH_TIMEOUT(isEnabled(form, "bPing") && !isEnabled(form, "bStop"), 10000);
        QVERIFY(isEnabled(form, "bPingHost") && isEnabled(form, "Options1"));
        QTest::qWait(200); // room for any further line to show
        QCOMPARE(logLines(form), (QStringList{u"ICMP: Sending:56 bytes to (127.0.0.1)"_s,
                                              u"ICMP: Error: "_s + noSocket}));
        // The status bar says the sweep could not start and why, with the log's line as its
        // tooltip and the advice, which never names this window: no probe program is beside
        // it, so it says where the probe belongs and how to get it back.
        auto *status = child<QLabel>(form, "SweepStatus");
        QCOMPARE(status->text(), u"Could not sweep: no ICMP socket (Operation not permitted)"_s);
        QCOMPARE(status->toolTip(),
                 u"ICMP: Error: "_s + noSocket +
                     u"\nThe probe program that may hold this permission, "_s +
                     QString::fromStdString(installedProbeProgram()) +
                     u", is missing: reinstalling the quillet package brings it back."_s);
        QVERIFY(!status->toolTip().contains(QCoreApplication::applicationFilePath()));
        // Whole at the window's own width.
        QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <=
                status->contentsRect().width());

        DialogWatcher dialogs;
        dialogs.answerNext(enterText(u"127.0.0.1"_s, true));
        QVERIFY(pingHost(form));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].title, u"Quillet 2.0"_s);
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(dialogs.boxes[0].text, noSocket);
        QVERIFY(tableRows(form).isEmpty());
    }
};

QUILLET_UI_TEST_MAIN(TestNoIcmp)
#include "tst_noicmp.moc"
