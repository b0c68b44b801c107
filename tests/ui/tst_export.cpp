#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/ui_test_main.h"
#include "ui/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

void appendLog(TForm1 &form, const QString &line)
{
    child<QPlainTextEdit>(form, "Memo1")->appendPlainText(line);
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:

    void exportsFromButtonsAndMenuItems_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray results = "192.168.1.10,00-1A-2B-3C-4D-5E,Unknown\r\n"
                                   "192.168.1.11,n/a,n/a\r\n"
                                   "10.0.0.1,,\r\n";
        const QByteArray activity = "ICMP: Sending:56 bytes to (localhost)\r\n"
                                    "ICMP: Cannot ping host: Status = 0\r\n";
        QTest::newRow("Export CSV") << "bEXcsv"
                                    << "Comma Seperated (*.csv)" << results;
        QTest::newRow("Export Results") << "ExportResults1"
                                        << "Comma Seperated (*.csv)" << results;
        QTest::newRow("Export TXT") << "bEXtxt"
                                    << "Text (*.txt)" << activity;
        QTest::newRow("Export Activity") << "ExportActivity1"
                                         << "Text (*.txt)" << activity;
    }

    void exportsFromButtonsAndMenuItems()
    {
        QFETCH(QString, command);
        QFETCH(QString, filter);
        QFETCH(QByteArray, expected);
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"192.168.1.10"_s, u"00-1A-2B-3C-4D-5E"_s, u"Unknown"_s}));
        QVERIFY(addRow(form, {u"192.168.1.11"_s, u"n/a"_s, u"n/a"_s}));
        QVERIFY(addRow(form, {u"10.0.0.1"_s})); // its reply is still being handled: no cells yet
        appendLog(form, QStringLiteral("ICMP: Sending:56 bytes to (localhost)"));
        appendLog(form, QStringLiteral("ICMP: Cannot ping host: Status = 0"));

        TempFolder folder;
        const QString target = command + QStringLiteral(".out");
        folder.write(target, "old"); // replaced without a question
        DialogWatcher dialogs;
        SeenSave seen;
        dialogs.answerNext(saveAs(folder.path(target), &seen));
        give(form, command);
        QCOMPARE(seen.filters, QStringList{filter});
        QCOMPARE(dialogs.titles.size(), 1);
        QCOMPARE(folder.read(target), expected);
    }

    void cancelWritesNothing()
    {
        TForm1 form;
        QVERIFY(show(form));
        TempFolder folder;
        DialogWatcher dialogs;
        // After an export the dialogs propose its file, which a Cancel must leave alone.
        dialogs.answerNext(saveAs(folder.path(QStringLiteral("kept.csv"))));
        give(form, QStringLiteral("bEXcsv"));
        QVERIFY(addRow(form, {u"127.0.0.1"_s, u"n/a"_s, u"n/a"_s}));
        appendLog(form, QStringLiteral("a line"));
        dialogs.answerNext(saveAs({}));
        dialogs.answerNext(saveAs({}));
        give(form, QStringLiteral("bEXcsv"));
        give(form, QStringLiteral("bEXtxt"));
        QCOMPARE(dialogs.titles.size(), 3);
        QCOMPARE(folder.files(), QStringList{u"kept.csv"_s});
        QCOMPARE(folder.read(QStringLiteral("kept.csv")), QByteArray());
    }

    void emptyTableAndLogGiveEmptyFilesWithTheirExtension_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("results") << "bEXcsv"
                                 << "empty-results.csv";
        QTest::newRow("activity") << "bEXtxt"
                                  << "empty-activity.txt";
    }

    void emptyTableAndLogGiveEmptyFilesWithTheirExtension()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        TForm1 form;
        QVERIFY(show(form));
        TempFolder folder;
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(folder.path(QFileInfo(file).completeBaseName())));
        give(form, command);
        QCOMPARE(folder.files(), QStringList{file});
        QCOMPARE(folder.read(file), QByteArray());
    }

    void bothExportsProposeTheFileChosenLast()
    {
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"127.0.0.1"_s, u"Unknown"_s, u"localhost"_s}));
        QTest::keyClicks(child<QPlainTextEdit>(form, "Memo1"), QStringLiteral("typed by me"));
        TempFolder folder;
        DialogWatcher dialogs;
        QString secondProposal;
        dialogs.answerNext(saveAs(folder.path(QStringLiteral("shared.csv"))));
        give(form, QStringLiteral("bEXcsv"));
        // Confirming the proposal as it stands writes the log into the same file.
        dialogs.answerNext([&](QDialog *dialog) {
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            secondProposal =
                QDir(qobject_cast<QFileDialog *>(dialog)->directory()).filePath(nameEdit->text());
            QTest::keyClick(nameEdit, Qt::Key_Return);
        });
        give(form, QStringLiteral("bEXtxt"));
        QCOMPARE(secondProposal, folder.path(QStringLiteral("shared.csv")));
        QCOMPARE(folder.read(QStringLiteral("shared.csv")), QByteArray("typed by me\r\n"));
    }

    // A folder that may not be written, even by root: a read-only file system mounted in a
    // mount namespace of this test's own (see tests/ui/CMakeLists.txt).
    void readOnlyFolderGivesEachCommandsMessage()
    {
        TempFolder temp;
        const QString folder = temp.path(QStringLiteral("read-only"));
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, nullptr) !=
            0)
            QSKIP("cannot mount a read-only folder here (needs a mount namespace of its own)");

        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"127.0.0.1"_s, u"n/a"_s, u"n/a"_s}));
        appendLog(form, QStringLiteral("a line"));
        DialogWatcher dialogs;
        const QString csv = folder + QStringLiteral("/results.csv");
        const QString txt = folder + QStringLiteral("/activity.txt");
        dialogs.answerNext(saveAs(csv));
        give(form, QStringLiteral("bEXcsv"));
        dialogs.answerNext(saveAs(txt));
        give(form, QStringLiteral("bEXtxt"));
        ::umount(QFile::encodeName(folder).constData());

        QCOMPARE(dialogs.boxes.size(), 2);
        for (const SeenBox &box : dialogs.boxes) {
            QCOMPARE(box.title, QStringLiteral("Quillet 2.0"));
            QCOMPARE(box.icon, QMessageBox::Critical);
        }
        QCOMPARE(dialogs.boxes[0].text, QStringLiteral("File access denied"));
        QCOMPARE(dialogs.boxes[1].text,
                 QStringLiteral("Cannot create file \"%1\". Read-only file system").arg(txt));
        // The window goes on as it was.
        QCOMPARE(tableRows(form), QStringList{u"127.0.0.1|n/a|n/a"_s});
        QCOMPARE(logLines(form), QStringList{u"a line"_s});
    }

    // A named pipe that no program reads, or whose reader leaves after the first byte: the
    // error box, and the window exports as before.
    void aNamedPipeGivesTheErrorBoxAndTheWindowGoesOn_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readerLeaves");
        QTest::addColumn<QString>("message");
        const QString noReader = QStringLiteral("No program is reading from the pipe");
        QTest::newRow("CSV, no reader") << "bEXcsv"
                                        << "quiet.csv" << false << noReader;
        QTest::newRow("CSV, reader leaves") << "bEXcsv"
                                            << "leaving.csv" << true << u"I/O error 32"_s;
        QTest::newRow("TXT, no reader")
            << "bEXtxt"
            << "quiet.txt" << false << u"Cannot create file \"%1\". "_s + noReader;
        QTest::newRow("TXT, reader leaves") << "bEXtxt"
                                            << "leaving.txt" << true << u"Stream write error"_s;
    }

    void aNamedPipeGivesTheErrorBoxAndTheWindowGoesOn()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(bool, readerLeaves);
        QFETCH(QString, message);
        TempFolder folder;
        const QString pipe = folder.path(QStringLiteral("pipe-") + name);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        TForm1 form;
        QVERIFY(show(form));
        // More than a pipe holds, so that the reader can leave while the rest waits.
        const QString longText(100000, u'h');
        QVERIFY(addRow(form, {u"127.0.0.1"_s, u"n/a"_s, longText}));
        appendLog(form, longText);

        int reader = -1, heldOpen = -1;
        std::thread leaving;
        if (readerLeaves) {
            // A second writing end keeps the reader waiting for the window's first byte.
            reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
            heldOpen = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
            QVERIFY(reader >= 0 && heldOpen >= 0);
            ::fcntl(reader, F_SETFL, 0);
            leaving = std::thread([reader] {
                char byte;
                (void)!::read(reader, &byte, 1);
                ::close(reader);
            });
        }
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(pipe));
        give(form, command);
        if (readerLeaves) {
            ::close(heldOpen);
            leaving.join();
        }

        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(dialogs.boxes[0].text, message.arg(pipe));
        const QString file = QStringLiteral("file-") + name;
        dialogs.answerNext(saveAs(folder.path(file)));
        give(form, command);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(folder.read(file).contains(longText.toLatin1()));
    }
};

QUILLET_UI_TEST_MAIN(TestExport)
#include "tst_export.moc"
