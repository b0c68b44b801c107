#include "tests/lab/lab_hosts.h"
#include "tests/lab/name_hosts.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

namespace {

QInputDialog *inputBox(QDialog *dialog)
{
    auto *input = qobject_cast<QInputDialog *>(dialog);
    if (!input)
        qFatal("expected the input box, got %s", qPrintable(dialog->windowTitle()));
    return input;
}

const QString NoReply = QStringLiteral("ICMP: Cannot ping host: Status = 0");

} // namespace

class TestPingHost : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!lab::present())
            QSKIP("needs the network lab");
    }

    void inputBoxProposesLocalhostAllSelected()
    {
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs;
        QString title, prompt, selected;
        int maxLength = 0;
        dialogs.answerNext([&](QDialog *dialog) {
            auto *input = inputBox(dialog);
            auto *entry = input->findChild<QLineEdit *>();
            title = input->windowTitle();
            prompt = input->labelText();
            selected = entry->selectedText();
            QTest::keyClicks(entry, QString(300, u'a'));
            maxLength = entry->text().size();
            input->reject();
        });
        QVERIFY(pingHost(form));
        QCOMPARE(title, QStringLiteral("Ping Single Address"));
        QCOMPARE(prompt,
                 QStringLiteral("Please enter the IP-Address or Hostname of the target device:"));
        QCOMPARE(selected, QStringLiteral("localhost"));
        QCOMPARE(maxLength, 255);
    }

    void cancelAndEscapePingLocalhost_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void cancelAndEscapePingLocalhost()
    {
        QFETCH(int, key);
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs;
        dialogs.answerNext([key](QDialog *dialog) {
            if (key)
                QTest::keyClick(dialog, Qt::Key(key));
            else
                QTest::mouseClick(
                    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                    Qt::LeftButton);
        });
        QVERIFY(pingHost(form));

        // The reply is in once the window is idle again.
        const QStringList lines = logLines(form);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("ICMP: Sending:56 bytes to (localhost)"));
        QVERIFY2(QRegularExpression(QStringLiteral("^ICMP: Received 76 bytes from 127\\.0\\.0\\.1 "
                                                   "in \\d+ msecs$"))
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines.mid(2), (QStringList{u"Detecting MAC Address..."_s, u"Failed"_s,
                                            u"Detecting Device Name..."_s, u"Found: localhost"_s}));
        QCOMPARE(tableRows(form), QStringList{QStringLiteral("127.0.0.1|Unknown|localhost")});
    }

    void enteredTextIsUsedExactlyAsTyped_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks around a name") << QStringLiteral(" echo-host.lab.test ");
        QTest::newRow("unknown name") << QStringLiteral("no-such-host.lab.test");
    }

    // Names that do not resolve: the sending line stays, then the error box; no reply line,
    // no row, and the command works again at once.
    void enteredTextIsUsedExactlyAsTyped()
    {
        QFETCH(QString, entered);
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs;
        dialogs.answerNext(enterText(entered, true));
        QVERIFY(pingHost(form));

        QCOMPARE(logLines(form),
                 QStringList{QStringLiteral("ICMP: Sending:56 bytes to (%1)").arg(entered)});
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Quillet 2.0"));
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(dialogs.boxes[0].text.endsWith(QStringLiteral("Host not found.")),
                 qPrintable(dialogs.boxes[0].text));
        QVERIFY(tableRows(form).isEmpty());
        QVERIFY(isEnabled(form, "bPingHost") && isEnabled(form, "bPing"));

        dialogs.answerNext(enterText(QLatin1String(lab::EchoHostName), true));
        QVERIFY(pingHost(form));
        QCOMPARE(tableRows(form),
                 QStringList{QLatin1String(lab::EchoHost) + u'|' + QLatin1String(lab::EchoHostMac) +
                             u'|' + QLatin1String(lab::EchoHostName)});
    }

    void aHostWithoutAReverseNameIsAskedForItsOwn_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("protocol");
        namespace names = lab::names;
        QTest::newRow("mDNS") << QString::fromLatin1(names::MdnsHost)
                              << QString::fromLatin1(names::MdnsHostName) << u"mDNS"_s;
        QTest::newRow("NetBIOS") << QString::fromLatin1(names::NetBiosHost)
                                 << QString::fromLatin1(names::NetBiosHostName) << u"NetBIOS"_s;
        QTest::newRow("LLMNR") << QString::fromLatin1(names::LlmnrHost)
                               << QString::fromLatin1(names::LlmnrHostName) << u"LLMNR"_s;
        QTest::newRow("all three") << QString::fromLatin1(names::AllThreeHost)
                                   << QString::fromLatin1(names::AllThreeMdnsName) << u"mDNS"_s;
    }

    void aHostWithoutAReverseNameIsAskedForItsOwn()
    {
        QFETCH(QString, host);
        QFETCH(QString, name);
        QFETCH(QString, protocol);
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs;
        dialogs.answerNext(enterText(host, true));
        QVERIFY(pingHost(form));
        QCOMPARE(logLines(form).mid(4),
                 (QStringList{u"Detecting Device Name..."_s, u"Found: "_s + name}));
        QCOMPARE(
            namesWithTips(form),
            QStringList{name + u" (Name given by the host itself, asked by "_s + protocol + u')'});
    }

    void windowKeepsWorkingWhileTheEchoWaits()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 2000);
        DialogWatcher dialogs;
        dialogs.answerNext(enterText(QLatin1String(lab::SilentHost), true));

        // Looks at the window from its own event loop while the echo waits.
        bool looked = false;
        QStringList linesMeanwhile;
        bool rangeButtonOn = true, pingHostOn = true, clearOn = false, optionsOn = false;
        QTimer::singleShot(500, &form, [&] {
            looked = true;
            linesMeanwhile = logLines(form);
            rangeButtonOn = isEnabled(form, "bPing");
            pingHostOn = isEnabled(form, "bPingHost");
            clearOn = isEnabled(form, "bClear");
            optionsOn = isEnabled(form, "Options1");
        });
        QVERIFY(pingHost(form));

        QVERIFY(looked);
        QCOMPARE(linesMeanwhile, QStringList{QStringLiteral("ICMP: Sending:56 bytes to (%1)")
                                                 .arg(QLatin1String(lab::SilentHost))});
        QVERIFY(!rangeButtonOn && !pingHostOn);
        QVERIFY(clearOn && optionsOn);
        QCOMPARE(logLines(form).last(), NoReply);
        QVERIFY(isEnabled(form, "bPing") && isEnabled(form, "bPingHost"));
        QVERIFY(tableRows(form).isEmpty());
    }

    // Stop, then Ping Host at once: the stopped sweep's last echo is still waiting for its
    // reply, and everything it logs comes before the line of the new echo.
    void aStoppedSweepsLastLinesComeBeforePingHost()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 2000);
        DialogWatcher dialogs;
        const QString silent = QLatin1String(lab::SilentHost);
        typeRange(form, silent, silent);
        give(form, QStringLiteral("bPing"));
        const QString sweepSending = QStringLiteral("ICMP: Sending:56 bytes to (%1)").arg(silent);
        QTRY_VERIFY(logLines(form).contains(sweepSending));

        give(form, QStringLiteral("bStop"));
        const QString host = QLatin1String(lab::EchoHost);
        dialogs.answerNext(enterText(host, true));
        QVERIFY(pingHost(form));

        const QStringList lines = logLines(form);
        QVERIFY2(lines.size() > 3, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.mid(0, 3),
                 (QStringList{sweepSending, NoReply,
                              QStringLiteral("ICMP: Sending:56 bytes to (%1)").arg(host)}));
        QVERIFY2(lines[3].startsWith(QStringLiteral("ICMP: Received 76 bytes from %1 ").arg(host)),
                 qPrintable(lines[3]));
        QCOMPARE(tableRows(form), QStringList{host + u'|' + QLatin1String(lab::EchoHostMac) + u'|' +
                                              QLatin1String(lab::EchoHostName)});
    }

    void lookupTogglesChangeOnlyLaterRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("rowWithout"); // the row of an echo with the item off
        const QString host = QLatin1String(lab::EchoHost);
        QTest::newRow("Retrieve MAC")
            << u"RetrieveMAC1"_s << host + u"|n/a|"_s + QLatin1String(lab::EchoHostName);
        QTest::newRow("Retrieve Hostname")
            << u"RetrieveHOST"_s << host + u'|' + QLatin1String(lab::EchoHostMac) + u"|n/a"_s;
    }

    // A fresh window looks both up; each item turns off only its own lookup, and back on.
    void lookupTogglesChangeOnlyLaterRows()
    {
        QFETCH(QString, item);
        QFETCH(QString, rowWithout);
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs;
        const auto pingEchoHost = [&] {
            dialogs.answerNext(enterText(QLatin1String(lab::EchoHost), true));
            return pingHost(form);
        };
        QVERIFY(pingEchoHost());
        child<QAction>(form, item.toLatin1().constData())->trigger();
        QVERIFY(pingEchoHost());
        child<QAction>(form, item.toLatin1().constData())->trigger();
        QVERIFY(pingEchoHost());

        const QString whole = QLatin1String(lab::EchoHost) + u'|' +
                              QLatin1String(lab::EchoHostMac) + u'|' +
                              QLatin1String(lab::EchoHostName);
        QCOMPARE(tableRows(form), (QStringList{whole, rowWithout, whole}));
    }
};

QUILLET_UI_TEST_MAIN(TestPingHost)
#include "tst_pinghost.moc"
