// The status line of a sweep, against the hosts of the network lab.
#include "tests/lab/lab_hosts.h"
#include "tests/ui/export_driver.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

namespace {

QString statusLine(TForm1 &form)
{
    return statusLabel(form)->text();
}

QAbstractItemView *resultsTable(TForm1 &form)
{
    return child<QAbstractItemView>(form, "ListView1");
}

void sweep(TForm1 &form, const char *start, const char *end)
{
    startSweep(form, QLatin1String(start), QLatin1String(end));
}

// The whole lab segment, 198.18.0.1 to 198.18.0.5: three hosts answer.
// False when the sweep did not end in time.
[[nodiscard]] bool sweepTheSegment(TForm1 &form)
{
    enterTimeout(form, 400);
    return sweepAndWait(form, QLatin1String(lab::Client), QLatin1String(lab::NamelessHost));
}

QString exportedCsv(TForm1 &form)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"results.csv"_s);
    DialogWatcher dialogs;
    dialogs.answerNext([path](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        auto *name = files->findChild<QLineEdit *>(u"fileNameEdit"_s);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    give(form, u"bEXcsv"_s);
    if (!exportEnded(form))
        return u"<still being written>"_s;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<missing>"_s;
}

// The log with its round-trip times blanked, which differ from run to run.
QString logWithoutTimes(TForm1 &form)
{
    QString log = child<QPlainTextEdit>(form, "Memo1")->toPlainText();
    return log.replace(QRegularExpression(u" in \\d+ msecs"_s), u" in # msecs"_s);
}

// The segment's rows as the results file has them; \n ends each line.
QString segmentRows()
{
    return QStringLiteral("%1,%2,%3\n%4,%5,%6\n%7,%8,Unknown\n")
        .arg(QLatin1String(lab::Client), QLatin1String(lab::ClientMac),
             QLatin1String(lab::ClientName), QLatin1String(lab::EchoHost),
             QLatin1String(lab::EchoHostMac), QLatin1String(lab::EchoHostName),
             QLatin1String(lab::NamelessHost), QLatin1String(lab::NamelessHostMac));
}

} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!lab::present())
            QSKIP("needs the network lab");
    }

    void showsHowFarTheSweepIsAndThenASummaryThatStays()
    {
        TForm1 form;
        QVERIFY(show(form));
        // Before a sweep the line tells nothing of one: at most which network this machine is on.
        QVERIFY2(statusLine(form).isEmpty() ||
                     statusLine(form).startsWith(u"This machine is on "_s),
                 qPrintable(statusLine(form)));
        enterTimeout(form, 400);
        // The segment and seven vacant addresses after it, which keep it waiting long enough
        // for an estimate.
        sweep(form, lab::Client, "198.18.0.12");
        const QRegularExpression running(
            u"^\\d+ of 12 \u00b7 \\d\\d? % \u00b7 3 up \u00b7 about \\d s left$"_s);
        QTRY_VERIFY_WITH_TIMEOUT(running.match(statusLine(form)).hasMatch(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 20000);
        // The silent host answered the kernel's ARP: the summary counts it, though the table
        // does not list it.
        const QRegularExpression summary(
            u"^12 addresses in \\d\\.\\d s \u00b7 3 answered \u00b7 1 more answer only ARP$"_s);
        QVERIFY2(summary.match(statusLine(form)).hasMatch(), qPrintable(statusLine(form)));

        // Other commands leave it; a single echo clears it and shows nothing of its own.
        const QString ended = statusLine(form);
        {
            DialogWatcher dialogs; // closes Help
            give(form, u"Help2"_s);
        }
        exportedCsv(form);
        QCOMPARE(statusLine(form), ended);
        DialogWatcher dialogs;
        dialogs.answerNext(enterText(u"localhost"_s, true));
        QVERIFY(pingHost(form));
        QVERIFY(statusLine(form).isEmpty());
    }

    void afterStopItTellsHowFarTheSweepGot()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 1500);
        sweep(form, lab::SilentHost, lab::Vacant);
        QTRY_VERIFY(logLines(form).contains(u"ICMP: Sending:56 bytes to (198.18.0.3)"_s));
        give(form, u"bStop"_s);
        // Until the echo under way has ended, the line says what it waits for.
        const QRegularExpression stopping(
            u"^Stopping: 1 echo already sent finishes within [12] s$"_s);
        QVERIFY2(stopping.match(statusLine(form)).hasMatch(), qPrintable(statusLine(form)));
        // The echo under way still ends, and counts.
        QTRY_COMPARE_WITH_TIMEOUT(statusLine(form), u"Stopped after 1 of 2 \u00b7 0 answered"_s,
                                  5000);
        give(form, u"bClear"_s);
        QVERIFY(statusLine(form).isEmpty());
    }

    void logTableAndCsvAreAsWithoutTheStatusLine()
    {
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(sweepTheSegment(form));
        const QString log = u"ICMP: Sending:56 bytes to (198.18.0.1)\n"
                            "ICMP: Received 76 bytes from 198.18.0.1 in # msecs\n"
                            "Detecting MAC Address...\nFound: 02-1A-00-00-00-01\n"
                            "Detecting Device Name...\nFound: client.lab.test\n"
                            "ICMP: Sending:56 bytes to (198.18.0.2)\n"
                            "ICMP: Received 76 bytes from 198.18.0.2 in # msecs\n"
                            "Detecting MAC Address...\nFound: 02-1A-2B-3C-4D-5E\n"
                            "Detecting Device Name...\nFound: echo-host.lab.test\n"
                            "ICMP: Sending:56 bytes to (198.18.0.3)\n"
                            "ICMP: Cannot ping host: Status = 0\n"
                            "ICMP: Sending:56 bytes to (198.18.0.4)\n"
                            "ICMP: Cannot ping host: Status = 0\n"
                            "ICMP: Sending:56 bytes to (198.18.0.5)\n"
                            "ICMP: Received 76 bytes from 198.18.0.5 in # msecs\n"
                            "Detecting MAC Address...\nFound: 02-1A-00-00-00-05\n"
                            "Detecting Device Name...\nFailed"_s;
        QCOMPARE(logWithoutTimes(form), log);
        QCOMPARE(resultsTable(form)->model()->rowCount(), 3);
        QCOMPARE(exportedCsv(form), QString(segmentRows()).replace(u"\n"_s, u"\r\n"_s));
    }
};

QUILLET_UI_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
