#include "tests/ui/dialog_watcher.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/typing.h"
#include "tests/ui/ui_test_main.h"
#include "ui/dialogs/batchWiz.h"

#include <QtTest>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <climits>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

AddressRange rangeOf(Octets start, Octets end)
{
    return AddressRange{start, end};
}

// Types lines at the end of the text area, each after an Enter.
void typeLinesAtEnd(QPlainTextEdit *area, const QStringList &lines)
{
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    for (const QString &line : lines) {
        QTest::keyClick(area, Qt::Key_Return);
        typeText(area, line);
    }
}

} // namespace

class TestBatchWiz : public QObject
{
    Q_OBJECT

    // The wizard's controls, found by their names.
    struct Controls
    {
        explicit Controls(TForm2 &wizard)
            : eCommand(wizard.findChild<QLineEdit *>(QStringLiteral("eCommand"))),
              Edit2(wizard.findChild<QLineEdit *>(QStringLiteral("Edit2"))),
              eSwitch(wizard.findChild<QLineEdit *>(QStringLiteral("eSwitch"))),
              bGo(wizard.findChild<QPushButton *>(QStringLiteral("bGo"))),
              bSave(wizard.findChild<QPushButton *>(QStringLiteral("bSave"))),
              Memo1(wizard.findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
        {}
        QLineEdit *eCommand;
        QLineEdit *Edit2;
        QLineEdit *eSwitch;
        QPushButton *bGo;
        QPushButton *bSave;
        QPlainTextEdit *Memo1;
    };

private slots:
    void everyUseStartsFromTheDesignState()
    {
        const auto range = rangeOf({10, 0, 0, 1}, {10, 0, 0, 1});
        for (int use = 1; use <= 2; ++use) {
            TForm2 wizard(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"), range);
            Controls c(wizard);
            QCOMPARE(c.eCommand->text(), QStringLiteral("ping"));
            QCOMPARE(c.eSwitch->text(), QStringLiteral("-n 1 -w 50"));
            QCOMPARE(c.Edit2->text(), QStringLiteral("xxx.xxx.xxx.xxx"));
            QVERIFY(c.Edit2->isReadOnly());
            QCOMPARE(c.Memo1->toPlainText(), QString());
            // The first use changes everything it can.
            retype(c.eCommand, QStringLiteral("tracert"));
            retype(c.eSwitch, QStringLiteral("-h 5"));
            QTest::mouseClick(c.bGo, Qt::LeftButton);
            QVERIFY(!c.Memo1->toPlainText().isEmpty());
        }
    }

    void captionShowsTheBoxesAsTypedAndLinesTheirValues()
    {
        const auto range = parseAddressRange("010.0.0.1", "10.0.0.2");
        QVERIFY(range);
        TForm2 wizard(QStringLiteral("010.0.0.1"), QStringLiteral("10.0.0.2"), *range);
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Batch Wizard [010.0.0.1 - 10.0.0.2]"));
        Controls c(wizard);
        QTest::mouseClick(c.bGo, Qt::LeftButton);
        QCOMPARE(
            c.Memo1->toPlainText(),
            QStringLiteral("echo off\nping 10.0.0.1 -n 1 -w 50\nping 10.0.0.2 -n 1 -w 50\npause"));
    }

    void generate_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("command"); // typed over "ping" unless null
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one address")
            << "10.0.0.1"
            << "10.0.0.1" << QString() << QString() << "echo off\nping 10.0.0.1 -n 1 -w 50\npause";
        QTest::newRow("octet 4 fastest, each octet in its own interval")
            << "10.0.0.5"
            << "10.0.1.9" << QString() << QString()
            << "echo off\n"
               "ping 10.0.0.5 -n 1 -w 50\nping 10.0.0.6 -n 1 -w 50\nping 10.0.0.7 -n 1 -w 50\n"
               "ping 10.0.0.8 -n 1 -w 50\nping 10.0.0.9 -n 1 -w 50\nping 10.0.1.5 -n 1 -w 50\n"
               "ping 10.0.1.6 -n 1 -w 50\nping 10.0.1.7 -n 1 -w 50\nping 10.0.1.8 -n 1 -w 50\n"
               "ping 10.0.1.9 -n 1 -w 50\npause";
        QTest::newRow("octets above 255") << "1.1.1.299"
                                          << "1.1.1.300" << QString() << QString()
                                          << "echo off\nping 1.1.1.299 -n 1 -w 50\n"
                                             "ping 1.1.1.300 -n 1 -w 50\npause";
        QTest::newRow("outer blanks trimmed, inner kept")
            << "10.0.0.1"
            << "10.0.0.1"
            << " tracert "
            << " -h 5   -w 100 "
            << "echo off\ntracert 10.0.0.1 -h 5   -w 100\npause";
        QTest::newRow("empty boxes keep their blanks") << "10.0.0.1"
                                                       << "10.0.0.1"
                                                       << ""
                                                       << ""
                                                       << "echo off\n 10.0.0.1 \npause";
    }

    void generate()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, command);
        QFETCH(QString, switches);
        QFETCH(QString, expected);

        const auto range = parseAddressRange(start.toStdString(), end.toStdString());
        QVERIFY(range);
        TForm2 wizard(start, end, *range);
        Controls c(wizard);
        if (!command.isNull())
            retype(c.eCommand, command);
        if (!switches.isNull())
            retype(c.eSwitch, switches);

        QTest::mouseClick(c.bGo, Qt::LeftButton);
        QCOMPARE(c.Memo1->toPlainText(), expected);
        // A second Generate replaces everything, what the user typed too.
        typeLinesAtEnd(c.Memo1, {QStringLiteral("echo typed")});
        QTest::mouseClick(c.bGo, Qt::LeftButton);
        QCOMPARE(c.Memo1->toPlainText(), expected);
    }

    void generateAfterNewCommandReplacesEveryLine()
    {
        TForm2 wizard(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"),
                      rangeOf({10, 0, 0, 1}, {10, 0, 0, 2}));
        Controls c(wizard);
        QTest::mouseClick(c.bGo, Qt::LeftButton);
        retype(c.eCommand, QStringLiteral("tracert"));
        retype(c.eSwitch, QStringLiteral("-h 5"));
        QTest::mouseClick(c.bGo, Qt::LeftButton);
        QCOMPARE(c.Memo1->toPlainText(),
                 QStringLiteral("echo off\ntracert 10.0.0.1 -h 5\ntracert 10.0.0.2 -h 5\npause"));
    }

    void textAreaGrowsWithTheWindowBelowTheStrip()
    {
        TForm2 wizard(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"),
                      rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}));
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        for (const QSize size : {QSize(386, 293), QSize(600, 450)}) {
            wizard.resize(size);
            QTRY_COMPARE(wizard.size(), size);
            QCOMPARE(wizard.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->geometry(),
                     QRect(0, 81, size.width(), size.height() - 81));
        }
    }

    void tabGoesThroughTheStripThenTheTextArea()
    {
        TForm2 wizard(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"),
                      rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}));
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{u"eCommand"_s, u"Edit2"_s, u"eSwitch"_s, u"bGo"_s,
                                       u"bSave"_s, u"Memo1"_s, u"eCommand"_s}));
        // Enter in a box is no click on a button.
        QTest::keyClick(wizard.findChild<QLineEdit *>(QStringLiteral("eCommand")), Qt::Key_Return);
        QCOMPARE(wizard.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText(),
                 QString());
    }

    void save_data()
    {
        QTest::addColumn<bool>("generate");
        QTest::addColumn<QStringList>("typedLines");
        QTest::addColumn<QByteArray>("existing"); // in the file before, unless null
        QTest::addColumn<QString>("fileName");    // typed into the dialog; empty cancels
        QTest::addColumn<QString>("savedName");   // the one file in the folder after, if any
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray generated = "echo off\r\nping 10.0.0.1 -n 1 -w 50\r\npause\r\n";
        QTest::newRow("before Generate") << false << QStringList() << QByteArray() << "empty.bat"
                                         << "empty.bat" << QByteArray("");
        QTest::newRow("typed after Generate")
            << true << QStringList{u"echo caf\u00e9"_s, u"exit"_s} << QByteArray() << u"typed.bat"_s
            << "typed.bat" << generated + "echo caf\xc3\xa9\r\nexit\r\n";
        QTest::newRow("name without extension") << true << QStringList() << QByteArray() << "export"
                                                << "export.bat" << generated;
        QTest::newRow("over an existing file")
            << true << QStringList() << QByteArray(5000, 'x') << "old.bat"
            << "old.bat" << generated;
        QTest::newRow("cancel") << true << QStringList() << QByteArray() << ""
                                << "" << QByteArray();
    }

    void save()
    {
        QFETCH(bool, generate);
        QFETCH(QStringList, typedLines);
        QFETCH(QByteArray, existing);
        QFETCH(QString, fileName);
        QFETCH(QString, savedName);
        QFETCH(QByteArray, bytes);

        TempFolder folder;
        QVERIFY(folder.isValid());
        if (!existing.isNull())
            folder.write(fileName, existing);
        TForm2 wizard(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"),
                      rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}));
        Controls c(wizard);
        if (generate)
            QTest::mouseClick(c.bGo, Qt::LeftButton);
        typeLinesAtEnd(c.Memo1, typedLines);

        DialogWatcher dialogs;
        SeenSave seen;
        dialogs.answerNext(saveAs(fileName.isEmpty() ? u""_s : folder.path(fileName), &seen));
        QTest::mouseClick(c.bSave, Qt::LeftButton);

        QCOMPARE(dialogs.titles, QStringList{u"Export Batch File"_s});
        QCOMPARE(seen.filters, QStringList{u"Batch File (*.bat)"_s});
        QVERIFY2(dialogs.boxes.isEmpty(), qPrintable(dialogs.boxes.value(0).text));
        QCOMPARE(folder.files(), savedName.isEmpty() ? QStringList() : QStringList{savedName});
        if (!savedName.isEmpty())
            QCOMPARE(folder.read(savedName), bytes);
    }

    void saveIntoAMissingFolderShowsTheErrorAndKeepsTheText()
    {
        TempFolder folder;
        QVERIFY(folder.isValid());
        const QString path = folder.path(QStringLiteral("missing/x.bat"));
        TForm2 wizard(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"),
                      rangeOf({10, 0, 0, 1}, {10, 0, 0, 1}));
        wizard.show();
        Controls c(wizard);
        QTest::mouseClick(c.bGo, Qt::LeftButton);
        typeLinesAtEnd(c.Memo1, {QStringLiteral("echo done")});
        const QString text = c.Memo1->toPlainText();

        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(path));
        dialogs.answerNext(press(QMessageBox::Ok));
        QTest::mouseClick(c.bSave, Qt::LeftButton);

        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("Quillet 2.0"));
        QCOMPARE(dialogs.boxes[0].text,
                 QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(path));
        QVERIFY(wizard.isVisible());
        QCOMPARE(c.Memo1->toPlainText(), text);
        // The command can be given again.
        dialogs.answerNext(saveAs(folder.path(QStringLiteral("x.bat"))));
        QTest::mouseClick(c.bSave, Qt::LeftButton);
        QCOMPARE(folder.read(QStringLiteral("x.bat")),
                 QByteArray("echo off\r\nping 10.0.0.1 -n 1 -w 50\r\npause\r\necho done\r\n"));
    }

    void largeRangesAskFirstAndHugeOnesAreRefused_data()
    {
        QTest::addColumn<AddressRange>("range");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("answer");

        QTest::newRow("100,001 addresses, No")
            << rangeOf({10, 0, 0, 1}, {10, 0, 10, 9091}) << "Quillet 2.0"
            << "This range holds 100001 addresses. Generate 100001 lines?" << int(QMessageBox::No);
        QTest::newRow("10,000,000 addresses, No")
            << rangeOf({10, 0, 1, 1}, {10, 0, 1000, 10000}) << "Quillet 2.0"
            << "This range holds 10000000 addresses. Generate 10000000 lines?"
            << int(QMessageBox::No);
        QTest::newRow("10,000,001 addresses refused")
            << rangeOf({10, 0, 0, 1}, {10, 0, 10, 909091}) << "Warning"
            << "This range holds 10000001 addresses. Generate makes at most 10000000 lines; "
               "please choose a smaller range."
            << int(QMessageBox::Ok);
        QTest::newRow("a count beyond 64 bits refused")
            << rangeOf({0, 0, INT_MIN, INT_MIN}, {0, 0, INT_MAX, INT_MAX}) << "Warning"
            << "This range holds more than 18446744073709551615 addresses. Generate makes at "
               "most 10000000 lines; please choose a smaller range."
            << int(QMessageBox::Ok);
    }

    void largeRangesAskFirstAndHugeOnesAreRefused()
    {
        QFETCH(AddressRange, range);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(int, answer);

        TForm2 wizard(QStringLiteral("start"), QStringLiteral("end"), range);
        Controls c(wizard);
        QTest::keyClicks(c.Memo1, QStringLiteral("my notes"));
        DialogWatcher dialogs;
        dialogs.answerNext(press(QMessageBox::StandardButton(answer)));
        QTest::mouseClick(c.bGo, Qt::LeftButton);

        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].title, title);
        QCOMPARE(dialogs.boxes[0].text, message);
        QVERIFY(!wizard.findChild<QProgressDialog *>());
        QCOMPARE(c.Memo1->toPlainText(), QStringLiteral("my notes"));
    }

    void largeRangesGenerateEveryLineInSteps_data()
    {
        QTest::addColumn<AddressRange>("range");
        QTest::addColumn<bool>("asks");

        QTest::newRow("100,000 addresses, no question")
            << rangeOf({10, 0, 1, 1}, {10, 0, 10, 10000}) << false;
        QTest::newRow("100,001 addresses, Yes")
            << rangeOf({10, 0, 0, 1}, {10, 0, 10, 9091}) << true;
    }

    void largeRangesGenerateEveryLineInSteps()
    {
        QFETCH(AddressRange, range);
        QFETCH(bool, asks);

        TForm2 wizard(QStringLiteral("start"), QStringLiteral("end"), range);
        wizard.show();
        Controls c(wizard);
        retype(c.eCommand, QStringLiteral("tracert"));
        QTest::keyClicks(c.Memo1, QStringLiteral("my notes"));
        DialogWatcher dialogs;
        dialogs.answerNext(press(QMessageBox::Yes));
        QTest::mouseClick(c.bGo, Qt::LeftButton);

        QCOMPARE(dialogs.boxes.size(), asks ? 1 : 0);
        QVERIFY(qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()));
        QTRY_VERIFY_WITH_TIMEOUT(!wizard.findChild<QProgressDialog *>(), 600'000);
        QCOMPARE(c.Memo1->toPlainText(),
                 QString::fromStdString(batchText("tracert", "-n 1 -w 50", range)));
        QCOMPARE(c.Memo1->textCursor().position(), 0); // as after a Generate in one go
    }

    void cancelOfTheProgressLeavesTheAreaEmpty()
    {
        TForm2 wizard(QStringLiteral("start"), QStringLiteral("end"),
                      rangeOf({10, 0, 1, 1}, {10, 0, 500, 10000})); // 5,000,000 addresses
        wizard.show();
        Controls c(wizard);
        QTest::keyClicks(c.Memo1, QStringLiteral("my notes"));
        DialogWatcher dialogs;
        dialogs.answerNext(press(QMessageBox::Yes));
        QTest::mouseClick(c.bGo, Qt::LeftButton);

        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QVERIFY(progress);
        QTRY_VERIFY(c.Memo1->blockCount() > 1000);
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(!wizard.findChild<QProgressDialog *>());
        QCOMPARE(c.Memo1->toPlainText(), QString());
    }
};

QUILLET_UI_TEST_MAIN(TestBatchWiz)
#include "tst_batchwiz.moc"
