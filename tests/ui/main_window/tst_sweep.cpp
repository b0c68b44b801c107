#include "tests/lab/lab_hosts.h"
#include "tests/lab/name_hosts.h"
#include "tests/ui/dialog_watcher.h"
#include "tests/ui/export_driver.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/tooltips.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

namespace {

QString sending(const QString &host)
{
    return QStringLiteral("ICMP: Sending:56 bytes to (%1)").arg(host);
}

QRegularExpression received(const QString &host)
{
    return QRegularExpression(QStringLiteral("^ICMP: Received 76 bytes from %1 in \\d+ msecs$")
                                  .arg(QRegularExpression::escape(host)));
}

// The resident memory of this process, in kB; 0 where it cannot be read.
long residentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Exports with the command to the file, answering its dialogs.
[[nodiscard]] bool exportTo(TForm1 &form, const QString &command, const QString &path)
{
    DialogWatcher dialogs;
    dialogs.answerNext(saveAs(path));
    give(form, command);
    return exportEnded(form);
}

void turnLookupsOff(TForm1 &form)
{
    child<QAction>(form, "RetrieveMAC1")->trigger();
    child<QAction>(form, "RetrieveHOST")->trigger();
}

} // namespace

class TestSweep : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!lab::present())
            QSKIP("needs the network lab");
    }

    void walksTheBoxOfOctetsOneAddressAfterTheOther()
    {
        TForm1 form;
        QVERIFY(show(form));
        turnLookupsOff(form);
        QVERIFY(sweepAndWait(form, QStringLiteral("127.0.0.5"), QStringLiteral("127.0.1.9")));

        QStringList expectedSending;
        for (const char *host : {"127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9",
                                 "127.0.1.5", "127.0.1.6", "127.0.1.7", "127.0.1.8", "127.0.1.9"})
            expectedSending << sending(QLatin1String(host));
        const QStringList lines = logLines(form);
        QCOMPARE(lines.filter(QStringLiteral("Sending")), expectedSending);
        QCOMPARE(lines.size(), 20);
        QStringList expectedRows;
        for (int i = 0; i < 10; ++i) {
            const QString host = expectedSending[i].mid(27).chopped(1);
            QCOMPARE(lines[2 * i], expectedSending[i]);
            QVERIFY2(received(host).match(lines[2 * i + 1]).hasMatch(),
                     qPrintable(lines[2 * i + 1]));
            expectedRows << host + QStringLiteral("|n/a|n/a");
        }
        QCOMPARE(tableRows(form), expectedRows);
    }

    void logsEveryStepOfTheRepliesAndTheLookups()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 300);
        QVERIFY(sweepAndWait(form, QLatin1String(lab::Client), QLatin1String(lab::SilentHost)));

        const QStringList lines = logLines(form);
        QCOMPARE(lines.size(), 14);
        const QString client = QLatin1String(lab::Client);
        const QString echoHost = QLatin1String(lab::EchoHost);
        QCOMPARE(lines[0], sending(client));
        QVERIFY(received(client).match(lines[1]).hasMatch());
        QCOMPARE(lines.mid(2, 4), (QStringList{u"Detecting MAC Address..."_s,
                                               u"Found: "_s + QLatin1String(lab::ClientMac),
                                               u"Detecting Device Name..."_s,
                                               u"Found: "_s + QLatin1String(lab::ClientName)}));
        QCOMPARE(lines[6], sending(echoHost));
        QVERIFY(received(echoHost).match(lines[7]).hasMatch());
        QCOMPARE(lines.mid(8, 4), (QStringList{u"Detecting MAC Address..."_s,
                                               u"Found: "_s + QLatin1String(lab::EchoHostMac),
                                               u"Detecting Device Name..."_s,
                                               u"Found: "_s + QLatin1String(lab::EchoHostName)}));
        QCOMPARE(lines[12], sending(QLatin1String(lab::SilentHost)));
        QCOMPARE(lines[13], QStringLiteral("ICMP: Cannot ping host: Status = 0"));

        QCOMPARE(tableRows(form), (QStringList{client + u'|' + QLatin1String(lab::ClientMac) +
                                                   u'|' + QLatin1String(lab::ClientName),
                                               echoHost + u'|' + QLatin1String(lab::EchoHostMac) +
                                                   u'|' + QLatin1String(lab::EchoHostName)}));
    }

    void aHostWithoutReverseNameGetsUnknown()
    {
        TForm1 form;
        QVERIFY(show(form));
        child<QAction>(form, "RetrieveMAC1")->trigger(); // the name lookup only
        QVERIFY(
            sweepAndWait(form, QLatin1String(lab::NamelessHost), QLatin1String(lab::NamelessHost)));
        QCOMPARE(logLines(form).mid(2), (QStringList{u"Detecting Device Name..."_s, u"Failed"_s}));
        QCOMPARE(tableRows(form),
                 QStringList{QLatin1String(lab::NamelessHost) + u"|n/a|Unknown"_s});
    }

    void anAddressThatCannotBeEchoedIsLoggedAndTheSweepGoesOn()
    {
        TForm1 form;
        QVERIFY(show(form));
        turnLookupsOff(form);
        QVERIFY(sweepAndWait(form, QStringLiteral("127.0.0.255"), QStringLiteral("127.0.0.256")));
        const QStringList lines = logLines(form);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2], sending(QStringLiteral("127.0.0.256")));
        QVERIFY2(lines[3].startsWith(QStringLiteral("ICMP: Error: ")) &&
                     lines[3].endsWith(QStringLiteral("Host not found.")),
                 qPrintable(lines[3]));
        QCOMPARE(tableRows(form), QStringList{QStringLiteral("127.0.0.255|n/a|n/a")});
    }

    void stopIsImmediateAndTheEchoUnderWayStillReports()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 1500);
        startSweep(form, QLatin1String(lab::SilentHost), QLatin1String(lab::Vacant));
        QTRY_VERIFY(logLines(form).contains(sending(QLatin1String(lab::SilentHost))));
        give(form, QStringLiteral("bStop"));
        QVERIFY(isIdle(form));

        const QString noReply = QStringLiteral("ICMP: Cannot ping host: Status = 0");
        QTRY_VERIFY_WITH_TIMEOUT(logLines(form).contains(noReply), 5000);
        // Long enough for a further echo to have shown its sending line.
        QTest::qWait(500);
        QCOMPARE(logLines(form), (QStringList{sending(QLatin1String(lab::SilentHost)), noReply}));
    }

    void aSweepStartedRightAfterStopRunsOnItsOwn()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 1500);
        turnLookupsOff(form);
        startSweep(form, QLatin1String(lab::SilentHost), QLatin1String(lab::Vacant));
        QTRY_VERIFY(logLines(form).contains(sending(QLatin1String(lab::SilentHost))));
        give(form, QStringLiteral("bStop"));
        QVERIFY(
            sweepAndWait(form, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), 10000));

        const QStringList lines = logLines(form);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[1], QStringLiteral("ICMP: Cannot ping host: Status = 0"));
        QCOMPARE(lines[2], sending(QStringLiteral("127.0.0.1")));
        QCOMPARE(lines[4], sending(QStringLiteral("127.0.0.2")));
        QCOMPARE(tableRows(form), (QStringList{u"127.0.0.1|n/a|n/a"_s, u"127.0.0.2|n/a|n/a"_s}));
    }

    void clearDuringASweepNeverPutsCellsIntoAnotherRow()
    {
        TForm1 form;
        QVERIFY(show(form));
        startSweep(form, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.120"));
        // Clear again and again while the first half of the range is swept.
        const QString halfway = sending(QStringLiteral("127.0.0.60"));
        while (!logLines(form).contains(halfway) && !isIdle(form)) {
            give(form, QStringLiteral("bClear"));
            QTest::qWait(1);
        }
        // Once more now that the first address's lines are surely in: a Clear can only
        // empty what has reached the window, and a busy machine may hand the first half
        // over in one go.
        if (!isIdle(form))
            give(form, QStringLiteral("bClear"));
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(form), 30000);

        // The sweep went on adding after the last Clear.
        const QStringList lines = logLines(form);
        QVERIFY(!lines.contains(sending(QStringLiteral("127.0.0.1"))));
        QCOMPARE(lines.last(), QStringLiteral("Failed"));
        QVERIFY(lines.contains(sending(QStringLiteral("127.0.0.120"))));
        // Every row left is whole: no cell went astray into another row.
        const QStringList rows = tableRows(form);
        QVERIFY(!rows.isEmpty());
        for (const QString &row : rows) {
            const QString address = row.section(u'|', 0, 0);
            const QString name = address == QStringLiteral("127.0.0.1")
                                     ? QStringLiteral("localhost")
                                     : QStringLiteral("Unknown");
            QCOMPARE(row, address + QStringLiteral("|Unknown|") + name);
        }
    }

    void aSecondSweepAddsToWhatIsThere()
    {
        TForm1 form;
        QVERIFY(show(form));
        turnLookupsOff(form);
        QVERIFY(
            sweepAndWait(form, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), 10000));
        QVERIFY(
            sweepAndWait(form, QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.2"), 10000));
        QCOMPARE(logLines(form).filter(QStringLiteral("Sending")),
                 (QStringList{sending(u"127.0.0.1"_s), sending(u"127.0.0.2"_s)}));
        QCOMPARE(tableRows(form), (QStringList{u"127.0.0.1|n/a|n/a"_s, u"127.0.0.2|n/a|n/a"_s}));
    }

    // The same network swept one address at a time and then in parallel: the same lines and
    // rows, lookups and the host behind the router included; only round-trip times differ.
    // Hosts without a reverse name are asked for their own: each protocol's name shows in its
    // row and its log line, mDNS first when all three answer, and the tooltip says how it was
    // asked; a reverse name stays, a host that answers none stays "Unknown".
    void namesComeFromTheHostsThemselvesInBothEngines()
    {
        const QString fromMdns = u"Name given by the host itself, asked by mDNS"_s;
        const QStringList expected = {
            QLatin1String(lab::names::MdnsHostName) + u" ("_s + fromMdns + u')',
            QLatin1String(lab::names::NetBiosHostName) +
                u" (Name given by the host itself, asked by NetBIOS)"_s,
            QLatin1String(lab::names::LlmnrHostName) +
                u" (Name given by the host itself, asked by LLMNR)"_s,
            QLatin1String(lab::names::AllThreeMdnsName) + u" ("_s + fromMdns + u')',
            u"Unknown ()"_s,
            QLatin1String(lab::names::ReverseNamedHostName) + u" ()"_s,
        };
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 500);
        for (int parallel = 0; parallel < 2; ++parallel) {
            if (parallel)
                give(form, QStringLiteral("ParallelSweep1"));
            QVERIFY(sweepAndWait(form, QLatin1String(lab::names::MdnsHost),
                                 QLatin1String(lab::names::ReverseNamedHost)));
            QCOMPARE(namesWithTips(form), expected);
            const QStringList lines = logLines(form);
            for (const char *name : {lab::names::MdnsHostName, lab::names::NetBiosHostName,
                                     lab::names::LlmnrHostName, lab::names::AllThreeMdnsName})
                QVERIFY2(lines.contains(u"Found: "_s + QLatin1String(name)), name);
            give(form, QStringLiteral("bClear"));
        }
        QVERIFY(child<QAction>(form, "ParallelSweep1")->isChecked());
    }

    // Every crafted or wrongly delivered answer is refused: none of those hosts shows a name.
    void craftedNamesNeverShow()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 500);
        give(form, QStringLiteral("ParallelSweep1"));
        using lab::names::hostAt;
        const std::pair<int, int> crafted[] = {
            {lab::names::DnsCraftsFrom + 1,
             lab::names::DnsCraftsFrom + static_cast<int>(lab::names::DnsCraft::Count) - 1},
            {lab::names::NetBiosCraftsFrom + 1,
             lab::names::NetBiosCraftsFrom + static_cast<int>(lab::names::NetBiosCraft::Count) - 1},
            {lab::names::DeliveriesFrom,
             lab::names::DeliveriesFrom + static_cast<int>(lab::names::Delivery::Count) - 1},
        };
        int hosts = 0;
        for (const auto &[first, last] : crafted) {
            QVERIFY(sweepAndWait(form, QString::fromStdString(hostAt(first)),
                                 QString::fromStdString(hostAt(last))));
            hosts += last - first + 1;
        }
        QCOMPARE(namesWithTips(form), QStringList(hosts, u"Unknown ()"_s));
    }

    // Names made to fool the reader, the log or a spreadsheet, through both engines: a name
    // that breaks a line, hides characters or starts a formula shows as "Unknown"; one with
    // markup shows its characters, in the cell and its tooltip alike, and loads nothing; one
    // that mixes scripts says so. The log and the exported files gain no line, and no cell
    // of the results file begins a formula.
    void hostileNamesShowAsPlainTextOrNotAtAll()
    {
        using namespace lab::names;
        const QString fromMdns = u"Name given by the host itself, asked by mDNS"_s;
        const QString mixed =
            u"Mixes scripts in one part of the name: it may imitate another name"_s;
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 500);
        auto *table = child<QTableView>(form, "ListView1");
        constexpr int NameColumn = 2;
        TempFolder folder;
        for (int parallel = 0; parallel < 2; ++parallel) {
            if (parallel)
                give(form, QStringLiteral("ParallelSweep1"));
            QVERIFY(sweepAndWait(
                form, QString::fromStdString(hostAt(HostileNamesFrom)),
                QString::fromStdString(hostAt(HostileNamesFrom + HostileNameCount - 1))));
            QCOMPARE(table->model()->rowCount(), HostileNameCount);
            table->setColumnWidth(NameColumn, 20); // every name cut off: its tooltip shows it
            const long before = residentKb();
            for (int i = 0; i < HostileNameCount; ++i) {
                const HostileName &hostile = HostileNames[i];
                const QString shown = QString::fromUtf8(hostile.shown);
                const QModelIndex cell = table->model()->index(i, NameColumn);
                QCOMPARE(cell.data().toString(), shown);
                QStringList tip{shown};
                if (shown != u"Unknown"_s)
                    tip << fromMdns;
                if (hostile.mixesScripts)
                    tip << mixed;
                QCOMPARE(readAsShown(tipAt(table, cell)), tip.join(u'\n'));
            }
            QVERIFY2(residentKb() - before < 20'000, qPrintable(QString::number(residentKb())));

            const QStringList lines = logLines(form);
            QVERIFY(!lines.isEmpty());
            QCOMPARE(lines.filter(u"198.18.9.8"_s), QStringList());
            const QString csv = u"results%1.csv"_s.arg(parallel);
            const QString txt = u"log%1.txt"_s.arg(parallel);
            QVERIFY(exportTo(form, QStringLiteral("bEXcsv"), folder.path(csv)));
            QVERIFY(exportTo(form, QStringLiteral("bEXtxt"), folder.path(txt)));
            const QList<QByteArray> rows = folder.read(csv).split('\n');
            QCOMPARE(rows.size(), HostileNameCount + 1); // every line ends in CR LF
            for (int i = 0; i < HostileNameCount; ++i) {
                const QByteArray name = rows[i].chopped(1).split(',').value(2);
                QVERIFY2(!name.isEmpty() && !QByteArray("=+-@").contains(name.front()),
                         rows[i].constData());
            }
            QVERIFY(rows.contains(
                QByteArray::fromStdString(hostAt(HostileNamesFrom + HostileNameCount - 1)) +
                ",02-1A-00-00-05-01,\"kitchen;tv\"\r"));
            const QByteArray log = folder.read(txt);
            QCOMPARE(log.count("\r\n"), lines.size());
            QVERIFY(!log.contains("198.18.9.8"));
            give(form, QStringLiteral("bClear"));
        }
    }

    void aParallelSweepWritesWhatTheSequentialOneWrites()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 500);
        QVERIFY(!child<QAction>(form, "ParallelSweep1")->isChecked());
        QStringList logs[2];
        QStringList rows[2];
        for (int parallel = 0; parallel < 2; ++parallel) {
            if (parallel)
                give(form, QStringLiteral("ParallelSweep1"));
            for (const auto &[first, last] :
                 {std::pair{lab::Client, "198.18.0.6"}, std::pair{lab::FarHost, lab::FarHost}}) {
                QVERIFY(sweepAndWait(form, QLatin1String(first), QLatin1String(last)));
            }
            logs[parallel] = logLines(form).replaceInStrings(
                QRegularExpression(QStringLiteral(" in \\d+ msecs$")),
                QStringLiteral(" in _ msecs"));
            rows[parallel] = tableRows(form);
            give(form, QStringLiteral("bClear"));
        }
        QVERIFY(child<QAction>(form, "ParallelSweep1")->isChecked());
        QCOMPARE(logs[1], logs[0]);
        QCOMPARE(rows[1], rows[0]);
        QCOMPARE(rows[0].size(), 4); // the client, two answering hosts and the far host
    }

    // A sweep of one address at a time switched to Parallel Sweep on its way (Ctrl+P, the
    // status line's hint key) writes what the sequential sweep writes, every address once, in
    // range order; only round-trip times differ. The option's check mark follows.
    void aSweepSwitchedToParallelWritesWhatTheSequentialOneWrites()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 500);
        const QRegularExpression times(QStringLiteral(" in \\d+ msecs$"));
        QVERIFY(sweepAndWait(form, QLatin1String(lab::Client), u"198.18.0.6"_s));
        const QStringList sequential = logLines(form).replaceInStrings(times, u" in _ msecs"_s);
        const QStringList sequentialRows = tableRows(form);
        give(form, QStringLiteral("bClear"));

        auto *parallel = child<QAction>(form, "ParallelSweep1");
        QVERIFY(!parallel->isChecked());
        form.activateWindow(); // a key of the window's own
        QVERIFY(QTest::qWaitForWindowActive(&form));
        startSweep(form, QLatin1String(lab::Client), u"198.18.0.6"_s);
        // While the silent host's echo waits out its time-out.
        QVERIFY(QTest::qWaitFor(
            [&] { return logLines(form).contains(sending(QLatin1String(lab::SilentHost))); }));
        QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(parallel->isChecked());
        QVERIFY(QTest::qWaitFor([&] { return isIdle(form); }, 20000));
        QCOMPARE(logLines(form).replaceInStrings(times, u" in _ msecs"_s), sequential);
        QCOMPARE(tableRows(form), sequentialRows);
    }
};

QUILLET_UI_TEST_MAIN(TestSweep)
#include "tst_sweep.moc"
