// Closing the window or a termination signal ends the program at once, also while an echo
// waits for the largest time-out. The program runs as a child process (closing_driver).
#include "tests/lab/lab_hosts.h"
#include "tests/ui/ui_test_main.h"

#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!lab::present())
            QSKIP("needs the network lab");
    }

    void endsAtOnceWhateverTheEchoUnderWay_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("signal");
        for (const char *command : {"sweep", "ping"}) {
            const QString in = QString::fromLatin1(command);
            QTest::addRow("close box in %s", command) << in << u"close"_s << 0;
            QTest::addRow("File > Exit in %s", command) << in << u"exit"_s << 0;
            QTest::addRow("SIGTERM in %s", command) << in << u"signal"_s << SIGTERM;
            QTest::addRow("SIGINT in %s", command) << in << u"signal"_s << SIGINT;
            QTest::addRow("SIGHUP in %s", command) << in << u"signal"_s << SIGHUP;
        }
    }

    void endsAtOnceWhateverTheEchoUnderWay()
    {
        QFETCH(QString, command);
        QFETCH(QString, ending);
        QFETCH(int, signal);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUILLET_CLOSING_DRIVER), {command, ending});
        QVERIFY(program.waitForStarted());
        // The echo to the silent host is under way.
        while (!program.canReadLine() && program.waitForReadyRead(20000)) {
        }
        QCOMPARE(program.readLine().trimmed(), QByteArray("waiting"));
        if (signal != 0)
            ::kill(static_cast<pid_t>(program.processId()), signal);
        // The echo would wait 24 days; the program is gone within a second.
        QVERIFY2(program.waitForFinished(1000), "still running a second later");
        if (signal != 0) {
            QCOMPARE(program.exitStatus(), QProcess::CrashExit); // ended by the signal
        } else {
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
        }
    }
};

QUILLET_UI_TEST_MAIN(TestClosing)
#include "tst_closing.moc"
