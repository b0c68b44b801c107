// Saved sweeps: what is saved opens as it was, a save replaces a file whole or not at all,
// and a file that is not a sweep Quillet saved is refused with a message that says why,
// never shown raw and never changed by the opening.
#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/ui_test_main.h"
#include "ui/results/SweepFile.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sys/mount.h>

namespace {

SavedSweep sampleSweep()
{
    SavedSweep sweep;
    sweep.savedAt = 1'800'000'000;
    DeviceRecord echo;
    echo.address = 0xC6120002; // 198.18.0.2
    echo.mac = "02-1A-2B-3C-4D-5E";
    echo.maker = "Maker, Inc.";
    echo.name = "echo-host.lab.test";
    echo.nameFrom = NameSource::Mdns;
    echo.firstSeen = 1'799'999'000;
    echo.lastSeen = 1'800'000'000;
    echo.roundTripMs = 3;
    DeviceRecord moved;
    moved.address = 0xC612004E;
    moved.mac = "02-1A-00-00-00-77";
    moved.state = DeviceState::Moved;
    moved.previousAddress = "198.18.0.77";
    moved.firstSeen = moved.lastSeen = 1'799'999'500;
    DeviceRecord silent; // no card known, no name, no round trip
    silent.address = 0xC6120005;
    silent.state = DeviceState::Gone;
    sweep.devices = {echo, moved, silent};
    sweep.sightings = {{0, 0xC6120002, DeviceState::AnswersPing, 1'799'999'000, 1'800'000'000},
                       {1, 0xC612004D, DeviceState::AnswersPing, 1'799'999'500, 1'799'999'500},
                       {1, 0xC612004E, DeviceState::Moved, 1'799'999'800, 1'799'999'800}};
    return sweep;
}

bool sameRecord(const DeviceRecord &a, const DeviceRecord &b)
{
    return a.address == b.address && a.mac == b.mac && a.maker == b.maker && a.name == b.name &&
           a.nameFrom == b.nameFrom && a.state == b.state && a.firstSeen == b.firstSeen &&
           a.lastSeen == b.lastSeen && a.roundTripMs == b.roundTripMs &&
           a.previousAddress == b.previousAddress;
}

bool sameSighting(const Sighting &a, const Sighting &b)
{
    return a.device == b.device && a.address == b.address && a.state == b.state &&
           a.firstSeen == b.firstSeen && a.lastSeen == b.lastSeen;
}

// Runs SQL statements on a file as another program could, to spoil a saved sweep.
[[nodiscard]] bool alter(const QString &path, const QStringList &statements)
{
    bool done = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"alter"_s);
        db.setDatabaseName(path);
        done = db.open();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            if (done && !query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                done = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"alter"_s);
    return done;
}

// Why a file was refused; empty when it opened.
QString refusal(const std::variant<SavedSweep, QString> &opened)
{
    return std::holds_alternative<QString>(opened) ? std::get<QString>(opened) : QString();
}

QByteArray digest(const TempFolder &folder, const QString &name)
{
    return QCryptographicHash::hash(folder.read(name), QCryptographicHash::Sha256);
}

} // namespace

class TestSweepFile : public QObject
{
    Q_OBJECT

private slots:
    // Every field of every device and sighting comes back; the file is a SQLite database
    // that any SQLite tool can read.
    void whatIsSavedOpensAsItWas()
    {
        TempFolder folder;
        const QString path = folder.path(u"lan.sqlite"_s);
        const SavedSweep saved = sampleSweep();
        QCOMPARE(saveSweepFile(path, saved), QString());
        QVERIFY(folder.read(u"lan.sqlite"_s).startsWith("SQLite format 3"));

        const auto opened = openSweepFile(path);
        QVERIFY2(std::holds_alternative<SavedSweep>(opened), qPrintable(refusal(opened)));
        const SavedSweep &sweep = std::get<SavedSweep>(opened);
        QCOMPARE(sweep.savedAt, saved.savedAt);
        QCOMPARE(sweep.devices.size(), saved.devices.size());
        for (std::size_t i = 0; i < saved.devices.size(); ++i)
            QVERIFY(sameRecord(sweep.devices[i], saved.devices[i]));
        QCOMPARE(sweep.sightings.size(), saved.sightings.size());
        for (std::size_t i = 0; i < saved.sightings.size(); ++i)
            QVERIFY(sameSighting(sweep.sightings[i], saved.sightings[i]));
        QCOMPARE(folder.files(), QStringList{u"lan.sqlite"_s});
    }

    // Saving over a file replaces it whole: nothing of the earlier sweep stays, no temporary
    // file is left, and the file keeps its permissions.
    void aSaveReplacesTheFileWhole()
    {
        TempFolder folder;
        const QString path = folder.path(u"lan.sqlite"_s);
        QCOMPARE(saveSweepFile(path, sampleSweep()), QString());
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        SavedSweep later;
        later.savedAt = 1'900'000'000;
        later.devices = {sampleSweep().devices[2]};
        QCOMPARE(saveSweepFile(path, later), QString());
        QCOMPARE(folder.files(), QStringList{u"lan.sqlite"_s});
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
        const auto opened = openSweepFile(path);
        QVERIFY(std::holds_alternative<SavedSweep>(opened));
        QCOMPARE(std::get<SavedSweep>(opened).savedAt, later.savedAt);
        QCOMPARE(std::get<SavedSweep>(opened).devices.size(), std::size_t{1});
        QVERIFY(std::get<SavedSweep>(opened).sightings.empty());
    }

    // Files that are not a sweep Quillet saved: each is refused with the reason, opening
    // changes nothing of it and leaves nothing beside it.
    void aBadFileIsRefusedAndLeftAsItWas_data()
    {
        QTest::addColumn<QStringList>("spoil"); // statements run on a good file
        QTest::addColumn<QByteArray>("bytes");  // or the file's bytes instead
        QTest::addColumn<QString>("message");   // after "<path> "
        const QString damaged = u"is not a Quillet sweep: the file is damaged."_s;
        const QString notASweep = u"is not a Quillet sweep."_s;
        const QString tables = u"is not a Quillet sweep: its tables are not those of a saved "
                               u"sweep."_s;
        const QString more = u"is not a Quillet sweep: it holds more than a saved sweep."_s;
        QTest::newRow("empty") << QStringList{} << QByteArray("") << notASweep;
        QTest::newRow("text renamed")
            << QStringList{} << QByteArray("address,mac\n198.18.0.2,02-1A\n") << notASweep;
        QTest::newRow("truncated") << QStringList{} << QByteArray("truncate") << damaged;
        QTest::newRow("header only") << QStringList{} << QByteArray("header") << damaged;
        QTest::newRow("another program's database")
            << QStringList{u"PRAGMA application_id = 0"_s} << QByteArray() << notASweep;
        QTest::newRow("newer format")
            << QStringList{u"PRAGMA user_version = 2"_s} << QByteArray()
            << u"was saved by a newer version of Quillet (format 2); this version reads "
               u"format 1."_s;
        QTest::newRow("extra table")
            << QStringList{u"CREATE TABLE zzz (x)"_s} << QByteArray() << more;
        QTest::newRow("trigger")
            << QStringList{u"CREATE TRIGGER t AFTER INSERT ON sweep BEGIN DELETE FROM "
                           u"devices; END"_s}
            << QByteArray() << more;
        QTest::newRow("view in a table's place")
            << QStringList{u"ALTER TABLE sweep RENAME TO old"_s,
                           u"CREATE VIEW sweep AS SELECT saved_at FROM old"_s}
            << QByteArray() << tables;
        QTest::newRow("index") << QStringList{u"CREATE INDEX i ON devices (mac)"_s} << QByteArray()
                               << tables;
        QTest::newRow("other columns")
            << QStringList{u"ALTER TABLE devices ADD COLUMN note TEXT"_s} << QByteArray() << tables;
        QTest::newRow("control character in a name")
            << QStringList{u"UPDATE devices SET name = 'a' || char(27) || '[31mb' WHERE id = 1"_s}
            << QByteArray() << u"is not a Quillet sweep: a device's name is no host name."_s;
        QTest::newRow("direction character in a maker")
            << QStringList{u"UPDATE devices SET maker = 'abc' || char(8238) || 'fdp.exe' "
                           u"WHERE id = 1"_s}
            << QByteArray()
            << u"is not a Quillet sweep: a device's text holds characters that cannot be "
               u"shown."_s;
        QTest::newRow("10 MB name")
            << QStringList{u"UPDATE devices SET name = printf('%.*c', 10485760, 'x') WHERE id = "
                           u"1"_s}
            << QByteArray() << u"is not a Quillet sweep: a field is longer than Quillet writes."_s;
        QTest::newRow("MAC that is no MAC")
            << QStringList{u"UPDATE devices SET mac = '<b>02-1A</b>' WHERE id = 2"_s}
            << QByteArray()
            << u"is not a Quillet sweep: a device's MAC address is no MAC address."_s;
        QTest::newRow("address out of range")
            << QStringList{u"UPDATE devices SET address = 4294967296 WHERE id = 1"_s}
            << QByteArray()
            << u"is not a Quillet sweep: a field holds no number Quillet writes there."_s;
        QTest::newRow("text for a number")
            << QStringList{u"UPDATE devices SET first_seen = 'soon' WHERE id = 1"_s} << QByteArray()
            << u"is not a Quillet sweep: a field holds no number Quillet writes there."_s;
        QTest::newRow("unknown state")
            << QStringList{u"UPDATE devices SET state = 'evil' WHERE id = 1"_s} << QByteArray()
            << u"is not a Quillet sweep: a device's state is none Quillet knows."_s;
        QTest::newRow("sighting of no device")
            << QStringList{u"UPDATE sightings SET device = 9 WHERE device = 1"_s} << QByteArray()
            << u"is not a Quillet sweep: a sighting names no device."_s;
    }
    void aBadFileIsRefusedAndLeftAsItWas()
    {
        QFETCH(QStringList, spoil);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TempFolder folder;
        const QString path = folder.path(u"bad.sqlite"_s);
        QCOMPARE(saveSweepFile(path, sampleSweep()), QString());
        if (bytes == "truncate" || bytes == "header")
            QVERIFY(QFile::resize(path, bytes == "header" ? 100 : QFileInfo(path).size() / 2));
        else if (!spoil.isEmpty())
            QVERIFY(alter(path, spoil));
        else
            folder.write(u"bad.sqlite"_s, bytes);
        const QByteArray before = digest(folder, u"bad.sqlite"_s);
        const QStringList files = folder.files();

        const auto opened = openSweepFile(path);
        QCOMPARE(refusal(opened), path + u' ' + message);
        QCOMPARE(digest(folder, u"bad.sqlite"_s), before);
        QCOMPARE(folder.files(), files);
    }

    // Through the window: File › Save Sweep As keeps the device list; File › Open Sweep of
    // a file that is no sweep shows why in a box, its name as plain text; of a good one, the
    // status line says what it holds and that the next sweep is compared with it.
    void saveAndOpenFromTheFileMenu()
    {
        TempFolder folder;
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"198.18.0.2"_s, u"02-1A-2B-3C-4D-5E"_s, u"echo-host.lab.test"_s}));
        QVERIFY(addRow(form, {u"198.18.0.5"_s, u"n/a"_s, u"Unknown"_s}));
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(folder.path(u"lan"_s)));
        give(form, u"SaveSweep1"_s);
        QCOMPARE(dialogs.boxes.size(), 0);
        const auto saved = openSweepFile(folder.path(u"lan.sqlite"_s));
        QVERIFY2(std::holds_alternative<SavedSweep>(saved), qPrintable(refusal(saved)));
        const std::vector<DeviceRecord> &devices = std::get<SavedSweep>(saved).devices;
        QCOMPARE(devices.size(), std::size_t{2});
        QCOMPARE(devices[0].address, 0xC6120002U);
        QCOMPARE(devices[0].mac, std::string("02-1A-2B-3C-4D-5E"));
        QCOMPARE(devices[0].name, std::string("echo-host.lab.test"));
        QVERIFY(devices[1].mac.empty() && devices[1].name.empty());

        const QString bad = folder.path(u"<b>bad<i>.sqlite"_s);
        folder.write(u"<b>bad<i>.sqlite"_s, "not a sweep\n");
        dialogs.answerNext(saveAs(bad));
        give(form, u"OpenSweep1"_s);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].text, bad + u" is not a Quillet sweep."_s);
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Warning);

        dialogs.answerNext(saveAs(folder.path(u"lan.sqlite"_s)));
        give(form, u"OpenSweep1"_s);
        QVERIFY2(dialogs.boxes.size() == 1, qPrintable(dialogs.boxes.last().text));
        QVERIFY2(statusLabel(form)->text().startsWith(u"Opened lan.sqlite: 2 devices saved "_s),
                 qPrintable(statusLabel(form)->text()));
        // The table and the log are the user's: opening leaves them as they were.
        QCOMPARE(tableRows(form).size(), 2);
        QCOMPARE(logLines(form), QStringList{});
    }

    // A file the user may not read, or a folder that is not a file.
    void anUnreadableFileSaysWhy()
    {
        TempFolder folder;
        const auto missing = openSweepFile(folder.path(u"none.sqlite"_s));
        QVERIFY(std::holds_alternative<QString>(missing));
        QVERIFY2(refusal(missing).startsWith(u"Cannot open "_s), qPrintable(refusal(missing)));
        const auto aFolder = openSweepFile(folder.path());
        QVERIFY(std::holds_alternative<QString>(aFolder));
    }

    // A read-only file system, even for root (a mount namespace of this test's own): a save
    // says so and changes nothing, a saved sweep there opens as it is.
    void readOnlyPlaces()
    {
        TempFolder folder;
        const QString place = folder.path(u"read-only"_s);
        QVERIFY(QDir().mkpath(place));
        QCOMPARE(saveSweepFile(place + u"/kept.sqlite"_s, sampleSweep()), QString());
        if (::mount(QFile::encodeName(place).constData(), QFile::encodeName(place).constData(),
                    nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, QFile::encodeName(place).constData(), nullptr,
                    MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            QSKIP("cannot mount a read-only folder here (needs a mount namespace of its own)");
        const QString message = saveSweepFile(place + u"/new.sqlite"_s, sampleSweep());
        const QString over = saveSweepFile(place + u"/kept.sqlite"_s, SavedSweep{});
        const auto opened = openSweepFile(place + u"/kept.sqlite"_s);
        const QStringList files = QDir(place).entryList(QDir::Files | QDir::Hidden);
        ::umount(QFile::encodeName(place).constData());

        QVERIFY2(message.startsWith(u"Cannot save "_s + place + u"/new.sqlite: "_s) &&
                     message.contains(u"ead-only"_s),
                 qPrintable(message));
        QVERIFY2(over.startsWith(u"Cannot save "_s), qPrintable(over));
        QVERIFY2(std::holds_alternative<SavedSweep>(opened), qPrintable(refusal(opened)));
        QCOMPARE(std::get<SavedSweep>(opened).devices.size(), std::size_t{3});
        QCOMPARE(files, QStringList{u"kept.sqlite"_s});
    }
};

QUILLET_UI_TEST_MAIN(TestSweepFile)
#include "tst_sweepfile.moc"
