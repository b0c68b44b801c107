#include "tests/ui/export_driver.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

void appendLog(TForm1 &form, const QString &line)
{
    child<QPlainTextEdit>(form, "Memo1")->appendPlainText(line);
}

// Reads a named pipe from the other end: opened at once, so that the window finds a
// reader, but read only when asked, then to its end. So that a window that waits for the
// reader is not kept waiting for good, it reads by itself after ten seconds.
class PipeReader
{
public:
    explicit PipeReader(const QString &path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK))
    {
        if (fd_ < 0)
            return;
        ::fcntl(fd_, F_SETFL, 0);
        reading_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            asked_.wait_for(lock, std::chrono::seconds(10), [this] { return go_; });
            lock.unlock();
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
                received_.append(buffer, n);
        });
    }
    ~PipeReader()
    {
        startReading();
        if (reading_.joinable())
            reading_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool isOpen() const { return fd_ >= 0; }
    void startReading()
    {
        const std::lock_guard lock(mutex_);
        go_ = true;
        asked_.notify_one();
    }
    // Everything the writer wrote before it closed its end.
    QByteArray received()
    {
        reading_.join();
        return received_;
    }

private:
    int fd_;
    std::mutex mutex_;
    std::condition_variable asked_;
    bool go_ = false;
    std::thread reading_;
    QByteArray received_;
};

// A Unix socket listening at a path, as a running service keeps one.
class ListeningSocket
{
public:
    explicit ListeningSocket(const QString &path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (fd_ < 0 || name.size() >= qsizetype(sizeof address.sun_path))
            return;
        std::copy(name.begin(), name.end(), address.sun_path);
        listening_ =
            ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(fd_, 1) == 0;
    }
    ~ListeningSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isListening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

// The longest time the window's event loop went without a turn while it lived.
class Heartbeat
{
public:
    Heartbeat()
    {
        sinceLast_.start();
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longestGapMs_ = std::max(longestGapMs_, sinceLast_.restart()); });
        timer_.start(20);
    }
    qint64 longestGapMs()
    {
        longestGapMs_ = std::max(longestGapMs_, sinceLast_.restart());
        return longestGapMs_;
    }

private:
    QTimer timer_;
    QElapsedTimer sinceLast_;
    qint64 longestGapMs_ = 0;
};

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
        folder.write(target, "old"); // replaced once the user says so
        DialogWatcher dialogs;
        SeenSave seen;
        dialogs.answerNext(saveAs(folder.path(target), &seen));
        dialogs.answerNext(replaceExisting(true));
        give(form, command);
        QVERIFY(exportEnded(form));
        QCOMPARE(seen.filters, QStringList{filter});
        QCOMPARE(dialogs.titles.size(), 2);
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
        QVERIFY(exportEnded(form));
        QVERIFY(addRow(form, {u"127.0.0.1"_s, u"n/a"_s, u"n/a"_s}));
        appendLog(form, QStringLiteral("a line"));
        dialogs.answerNext(saveAs({}));
        dialogs.answerNext(saveAs({}));
        give(form, QStringLiteral("bEXcsv"));
        QVERIFY(exportEnded(form));
        give(form, QStringLiteral("bEXtxt"));
        QVERIFY(exportEnded(form));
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
        QVERIFY(exportEnded(form));
        QCOMPARE(folder.files(), QStringList{file});
        QCOMPARE(folder.read(file), QByteArray());
    }

    // Both exports propose the file chosen last; confirming it for the other export asks
    // before the file is replaced: Yes writes the log into it, No and Cancel leave it as it was.
    void bothExportsProposeTheFileChosenLast_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Yes") << true << QByteArray("typed by me\r\n");
        QTest::newRow("No, then Cancel") << false << QByteArray("127.0.0.1,Unknown,localhost\r\n");
    }

    void bothExportsProposeTheFileChosenLast()
    {
        QFETCH(bool, replace);
        QFETCH(QByteArray, expected);
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"127.0.0.1"_s, u"Unknown"_s, u"localhost"_s}));
        QTest::keyClicks(child<QPlainTextEdit>(form, "Memo1"), QStringLiteral("typed by me"));
        TempFolder folder;
        DialogWatcher dialogs;
        QString secondProposal, question;
        dialogs.answerNext(saveAs(folder.path(QStringLiteral("shared.csv"))));
        give(form, QStringLiteral("bEXcsv"));
        QVERIFY(exportEnded(form));
        // Enter on the proposal as it stands: the file exists, so the dialog asks first.
        dialogs.answerNext([&](QDialog *dialog) {
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            secondProposal =
                QDir(qobject_cast<QFileDialog *>(dialog)->directory()).filePath(nameEdit->text());
            QTest::keyClick(nameEdit, Qt::Key_Return);
        });
        dialogs.answerNext(replaceExisting(replace, &question));
        give(form, QStringLiteral("bEXtxt"));
        QVERIFY(exportEnded(form));
        QCOMPARE(secondProposal, folder.path(QStringLiteral("shared.csv")));
        QCOMPARE(question, u"shared.csv already exists.\nDo you want to replace it?"_s);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(folder.files(), QStringList{u"shared.csv"_s});
        QCOMPARE(folder.read(QStringLiteral("shared.csv")), expected);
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
        QVERIFY(exportEnded(form));
        dialogs.answerNext(saveAs(txt));
        give(form, QStringLiteral("bEXtxt"));
        QVERIFY(exportEnded(form));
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
        dialogs.answerNext(replaceExisting(true)); // the pipe exists
        give(form, command);
        QVERIFY(exportEnded(form));
        if (readerLeaves) {
            ::close(heldOpen);
            leaving.join();
        }

        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[1].icon, QMessageBox::Critical);
        QCOMPARE(dialogs.boxes[1].text, message.arg(pipe));
        const QString file = QStringLiteral("file-") + name;
        dialogs.answerNext(saveAs(folder.path(file)));
        give(form, command);
        QVERIFY(exportEnded(form));
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(folder.read(file).contains(longText.toLatin1()));
    }
    // A path where no file can be: the message says what the system says it is, and a path
    // that looks like markup shows as it is.
    void aListeningSocketIsNamedForWhatItIs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("CSV") << "bEXcsv"
                             << "plain" << u"No such device or address"_s;
        QTest::newRow("TXT, a folder like markup")
            << "bEXtxt"
            << "<b>x</b>" << u"Cannot create file \"%1\". No such device or address"_s;
    }

    void aListeningSocketIsNamedForWhatItIs()
    {
        QFETCH(QString, command);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        TempFolder temp;
        QVERIFY(QDir().mkpath(temp.path(folder)));
        const QString path = temp.path(folder + u"/listening."_s + command.right(3));
        const ListeningSocket listening(path);
        QVERIFY(listening.isListening());

        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"127.0.0.1"_s, u"n/a"_s, u"n/a"_s}));
        appendLog(form, u"a line"_s);
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(path));
        dialogs.answerNext(replaceExisting(true)); // the socket is there
        Qt::TextFormat format = Qt::AutoText;
        dialogs.answerNext([&format](QDialog *box) {
            format = qobject_cast<QMessageBox *>(box)->textFormat();
            press(QMessageBox::Ok)(box);
        });
        give(form, command);
        QVERIFY(exportEnded(form));

        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[1].text, message.arg(path));
        QCOMPARE(format, Qt::PlainText);
    }

    // With a file-size limit (ulimit -f 16) a large export fails with the system's reason in
    // the error box, and the window goes on with its table and log.
    void aFileSizeLimitGivesTheErrorBoxAndTheWindowGoesOn_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("CSV") << "bEXcsv" << u"File too large"_s;
        QTest::newRow("TXT") << "bEXtxt" << u"Stream write error"_s;
    }

    void aFileSizeLimitGivesTheErrorBoxAndTheWindowGoesOn()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        TForm1 form;
        QVERIFY(show(form));
        QStringList lines;
        for (int i = 0; i < 5000; ++i) {
            const QString address = u"198.18.%1.%2"_s.arg(i / 250).arg(i % 250 + 1);
            QVERIFY(addRow(form, {address, u"n/a"_s, u"n/a"_s}));
            lines << u"ICMP: Received reply from "_s + address;
        }
        appendLog(form, lines.join(u'\n'));
        TempFolder folder;
        const QString file = folder.path(command + u".out"_s);

        constexpr rlim_t Limit = 16 * 1024;
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const rlimit limited{Limit, before.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(file));
        give(form, command);
        const bool ended = exportEnded(form);
        ::setrlimit(RLIMIT_FSIZE, &before);
        QVERIFY(ended);

        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(dialogs.boxes[0].text, message);
        QCOMPARE(QFileInfo(file).size(), qint64(Limit)); // what was written stays
        QCOMPARE(tableRows(form).size(), 5000);
        QCOMPARE(logLines(form).size(), 5000);
    }

    // A named pipe read only after a while, as a slow reader or a stalled network file
    // system would take a file: the window goes on (a sweep would go on filling the log),
    // the export commands wait, a cancel is offered, and the file gets exactly what the
    // window held when the file was confirmed, or, cancelled, the first part of it.
    void aSlowReaderNeverHoldsTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("CSV, read later") << "bEXcsv" << false;
        QTest::newRow("TXT, read later") << "ExportActivity1" << false;
        QTest::newRow("CSV, cancelled") << "ExportResults1" << true;
        QTest::newRow("TXT, cancelled") << "bEXtxt" << true;
    }

    void aSlowReaderNeverHoldsTheWindow()
    {
        QFETCH(QString, command);
        QFETCH(bool, cancel);
        TempFolder folder;
        const bool results = command == u"bEXcsv"_s || command == u"ExportResults1"_s;
        const QString pipe = folder.path(results ? u"slow-reader.csv"_s : u"slow-reader.txt"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        TForm1 form;
        QVERIFY(show(form));
        // Several times what a pipe holds: 5,000 rows and a log of 160 KB.
        QByteArray csv, txt;
        for (int i = 0; i < 5000; ++i) {
            const QString address = u"198.18.%1.%2"_s.arg(i / 250).arg(i % 250 + 1);
            const QString name = u"h\u00f6st-%1.lab.test"_s.arg(i);
            QVERIFY(addRow(form, {address, u"02-1A-00-00-00-01"_s, name}));
            csv += (address + u",02-1A-00-00-00-01,"_s + name + u"\r\n"_s).toUtf8();
        }
        QStringList lines;
        for (int i = 0; i < 4000; ++i)
            lines << u"ICMP: Received reply from 198.18.0.%1 \u2713"_s.arg(i % 250);
        appendLog(form, lines.join(u'\n'));
        txt = (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
        const QByteArray expected =
            command.contains(u"csv"_s) || command == u"ExportResults1"_s ? csv : txt;

        PipeReader reader(pipe);
        QVERIFY(reader.isOpen());
        Heartbeat heartbeat;
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(pipe));
        dialogs.answerNext(replaceExisting(true));
        give(form, command);
        // What comes after the confirm stays out of this file.
        QVERIFY(addRow(form, {u"198.18.200.1"_s, u"n/a"_s, u"n/a"_s}));
        QTimer sweepLike;
        QObject::connect(&sweepLike, &QTimer::timeout, &form,
                         [&form] { appendLog(form, u"ICMP: Sending:56 bytes to (198.18.9.9)"_s); });
        sweepLike.start(50);

        QVERIFY(!exportCommandsAvailable(form));
        QVERIFY(!child<QPushButton>(form, "bEXtxt")->toolTip().isEmpty());
        QProgressDialog *progress = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                progress = form.findChild<QProgressDialog *>(u"ExportProgress"_s);
                return progress && progress->isVisible();
            },
            10000));
        QCOMPARE(progress->labelText(), u"Writing to %1\u2026"_s.arg(pipe));
        QVERIFY(!progress->isModal());
        QVERIFY(!exportCommandsAvailable(form));
        const int linesWhileWaiting = logLines(form).size();
        QVERIFY(QTest::qWaitFor([&] { return logLines(form).size() > linesWhileWaiting + 2; }));

        if (cancel)
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        else
            reader.startReading();
        QVERIFY(exportEnded(form));
        if (cancel)
            reader.startReading(); // what reached the pipe before the cancel
        const QByteArray received = reader.received();
        sweepLike.stop();

        QVERIFY2(heartbeat.longestGapMs() < 500,
                 qPrintable(u"the window stood still for %1 ms"_s.arg(heartbeat.longestGapMs())));
        QCOMPARE(dialogs.boxes.size(), 1); // the question whether to replace the pipe
        QVERIFY(!form.findChild<QProgressDialog *>(u"ExportProgress"_s));
        if (cancel) {
            QVERIFY(!received.isEmpty());
            QVERIFY(received.size() < expected.size());
            QCOMPARE(received, expected.left(received.size()));
        } else {
            QCOMPARE(received.size(), expected.size());
            QCOMPARE(received, expected);
        }
        QCOMPARE(child<QPushButton>(form, "bEXtxt")->toolTip(), QString());
    }
    // Closing the window while an export waits for its reader ends the export at once: the
    // file is closed with what was written, and nothing waits for the reader.
    void closingTheWindowEndsAnExportThatWaits()
    {
        TempFolder folder;
        const QString pipe = folder.path(u"closing.txt"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        PipeReader reader(pipe);
        QVERIFY(reader.isOpen());
        auto form = std::make_unique<TForm1>();
        QVERIFY(show(*form));
        const QString text(200000, u'l');
        appendLog(*form, text);
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(pipe));
        dialogs.answerNext(replaceExisting(true));
        give(*form, u"bEXtxt"_s);
        QVERIFY(!exportCommandsAvailable(*form));

        form->close();
        form.reset();
        reader.startReading();
        const QByteArray received = reader.received();
        QVERIFY(!received.isEmpty());
        QVERIFY(received.size() < text.size());
        QCOMPARE(received, text.toLatin1().left(received.size()));
    }
};

QUILLET_UI_TEST_MAIN(TestExport)
#include "tst_export.moc"
