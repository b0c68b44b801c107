#include "tests/ui/form_driver.h"
#include "ui/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Answers the save dialog as a user would: notes the name it proposes, types a file name
// (a bare name lands in the folder the dialog shows) and presses Enter; or cancels.
DialogWatcher::Answer saveAs(const QString &name, QString *proposed = nullptr,
                             QString *filter = nullptr)
{
    return [=](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            qFatal("expected the save dialog, got %s", qPrintable(dialog->windowTitle()));
        auto *nameEdit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (proposed)
            *proposed = QDir(files->directory()).filePath(nameEdit->text());
        if (filter)
            *filter = files->selectedNameFilter();
        if (name.isEmpty()) {
            files->reject();
            return;
        }
        nameEdit->setText(name);
        QTest::keyClick(nameEdit, Qt::Key_Return);
    };
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void appendLog(TForm1 &form, const QString &line)
{
    child<QPlainTextEdit>(form, "Memo1")->appendPlainText(line);
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString &name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Quillet 2.0")); }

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
        show(form);
        addTableRow(form, {u"192.168.1.10"_s, u"00-1A-2B-3C-4D-5E"_s, u"Unknown"_s});
        addTableRow(form, {u"192.168.1.11"_s, u"n/a"_s, u"n/a"_s});
        addTableRow(form, {u"10.0.0.1"_s}); // its reply is still being handled: no cells yet
        appendLog(form, QStringLiteral("ICMP: Sending:56 bytes to (localhost)"));
        appendLog(form, QStringLiteral("ICMP: Cannot ping host: Status = 0"));

        const QString target = path(command + QStringLiteral(".out"));
        QFile(target).open(QIODevice::WriteOnly); // replaced without a question
        DialogWatcher dialogs;
        QString shownFilter;
        dialogs.answerNext(saveAs(target, nullptr, &shownFilter));
        give(form, command);
        QCOMPARE(shownFilter, filter);
        QCOMPARE(dialogs.titles.size(), 1);
        QCOMPARE(contents(target), expected);
    }

    void cancelWritesNothing()
    {
        TForm1 form;
        show(form);
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs({}));
        dialogs.answerNext(saveAs({}));
        const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
        give(form, QStringLiteral("bEXcsv"));
        give(form, QStringLiteral("bEXtxt"));
        QCOMPARE(dialogs.titles.size(), 2);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);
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
        show(form);
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(path(QFileInfo(file).completeBaseName())));
        give(form, command);
        QVERIFY(QFileInfo::exists(path(file)));
        QCOMPARE(QFileInfo(path(file)).size(), 0);
    }

    void bothExportsProposeTheFileChosenLast()
    {
        TForm1 form;
        show(form);
        addTableRow(form, {u"127.0.0.1"_s, u"Unknown"_s, u"localhost"_s});
        QTest::keyClicks(child<QPlainTextEdit>(form, "Memo1"), QStringLiteral("typed by me"));
        DialogWatcher dialogs;
        QString firstProposal, secondProposal;
        dialogs.answerNext(saveAs(path(QStringLiteral("shared.csv")), &firstProposal));
        give(form, QStringLiteral("bEXcsv"));
        // Confirming the proposal as it stands writes the log into the same file.
        dialogs.answerNext([&](QDialog *dialog) {
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            secondProposal =
                QDir(qobject_cast<QFileDialog *>(dialog)->directory()).filePath(nameEdit->text());
            QTest::keyClick(nameEdit, Qt::Key_Return);
        });
        give(form, QStringLiteral("bEXtxt"));
        QCOMPARE(secondProposal, path(QStringLiteral("shared.csv")));
        QCOMPARE(contents(path(QStringLiteral("shared.csv"))), QByteArray("typed by me\r\n"));
    }

    // A folder that may not be written, even by root: a read-only file system mounted in a
    // mount namespace of this test's own (see tests/ui/CMakeLists.txt).
    void readOnlyFolderGivesEachCommandsMessage()
    {
        const QString folder = path(QStringLiteral("read-only"));
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, nullptr) !=
            0)
            QSKIP("cannot mount a read-only folder here (needs a mount namespace of its own)");

        TForm1 form;
        show(form);
        addTableRow(form, {u"127.0.0.1"_s, u"n/a"_s, u"n/a"_s});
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
        QCOMPARE(tableRows(form).size(), 1);
        QCOMPARE(child<QPlainTextEdit>(form, "Memo1")->toPlainText(), QStringLiteral("a line"));
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
