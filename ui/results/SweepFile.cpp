#include "ui/results/SweepFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// "QLTS" in the database header's application id: a SQLite file of some other program is no
// saved sweep, whatever its tables.
constexpr std::int64_t ApplicationId = 0x514C5453;

// The schema, exactly as written and as a file must hold it, in the order sqlite_master
// lists it by name.
struct TableSchema
{
    const char *name;
    const char *sql;
};
constexpr std::array<TableSchema, 3> Schema{{
    {"devices", "CREATE TABLE devices (id INTEGER PRIMARY KEY, address INTEGER NOT NULL, "
                "mac TEXT NOT NULL, maker TEXT NOT NULL, name TEXT NOT NULL, "
                "name_from TEXT NOT NULL, state TEXT NOT NULL, first_seen INTEGER NOT NULL, "
                "last_seen INTEGER NOT NULL, round_trip_ms INTEGER, "
                "previous_address TEXT NOT NULL)"},
    {"sightings", "CREATE TABLE sightings (device INTEGER NOT NULL REFERENCES devices (id), "
                  "address INTEGER NOT NULL, state TEXT NOT NULL, first_seen INTEGER NOT NULL, "
                  "last_seen INTEGER NOT NULL)"},
    {"sweep", "CREATE TABLE sweep (saved_at INTEGER NOT NULL)"},
}};

// A connection of its own for one save or open, removed when it goes.
class Connection
{
public:
    Connection() : name_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    ~Connection()
    {
        if (QSqlDatabase::contains(name_)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name_, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name_);
        }
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase add() const { return QSqlDatabase::addDatabase(u"QSQLITE"_qs, name_); }

private:
    QString name_;
};

// Why a statement failed, in the user's words where SQLite says the file is damaged.
class SqlFailure
{
public:
    explicit SqlFailure(QSqlError error) : error_(std::move(error)) {}
    const QSqlError &error() const { return error_; }

private:
    QSqlError error_;
};

// A refusal of the file's content, with the words for the user.
struct Refusal
{
    QString why;
};

// A saved sweep of a later format than this program knows.
struct NewerFormat
{
    std::int64_t version;
};

QSqlQuery run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        throw SqlFailure(query.lastError());
    return query;
}

std::int64_t single(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = run(db, statement);
    if (!query.next())
        throw Refusal{};
    bool ok = false;
    const std::int64_t value = query.value(0).toLongLong(&ok);
    if (!ok)
        throw Refusal{};
    return value;
}

void writeAll(QSqlDatabase &db, const SavedSweep &sweep)
{
    run(db, u"PRAGMA application_id = %1"_qs.arg(ApplicationId));
    run(db, u"PRAGMA user_version = %1"_qs.arg(SweepFileVersion));
    if (!db.transaction())
        throw SqlFailure(db.lastError());
    for (const TableSchema &table : Schema)
        run(db, QString::fromLatin1(table.sql));

    QSqlQuery saved(db);
    saved.prepare(u"INSERT INTO sweep (saved_at) VALUES (?)"_qs);
    saved.addBindValue(QVariant::fromValue<qlonglong>(sweep.savedAt));
    if (!saved.exec())
        throw SqlFailure(saved.lastError());

    const auto text = [](const std::string &bytes) { return QString::fromStdString(bytes); };
    QSqlQuery device(db);
    device.prepare(u"INSERT INTO devices VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
    qlonglong id = 0;
    for (const DeviceRecord &record : sweep.devices) {
        device.addBindValue(++id);
        device.addBindValue(QVariant::fromValue<qlonglong>(record.address));
        device.addBindValue(text(record.mac));
        device.addBindValue(text(record.maker));
        device.addBindValue(text(record.name));
        device.addBindValue(record.nameFrom ? QString::fromLatin1(nameSourceWord(*record.nameFrom))
                                            : QString(u""_qs));
        device.addBindValue(QString::fromLatin1(deviceStateText(record.state)));
        device.addBindValue(QVariant::fromValue<qlonglong>(record.firstSeen));
        device.addBindValue(QVariant::fromValue<qlonglong>(record.lastSeen));
        device.addBindValue(record.roundTripMs ? QVariant::fromValue<qlonglong>(*record.roundTripMs)
                                               : QVariant(QMetaType::fromType<qlonglong>()));
        device.addBindValue(text(record.previousAddress));
        if (!device.exec())
            throw SqlFailure(device.lastError());
    }
    QSqlQuery sighting(db);
    sighting.prepare(u"INSERT INTO sightings VALUES (?, ?, ?, ?, ?)"_qs);
    for (const Sighting &seen : sweep.sightings) {
        sighting.addBindValue(QVariant::fromValue<qlonglong>(seen.device + 1));
        sighting.addBindValue(QVariant::fromValue<qlonglong>(seen.address));
        sighting.addBindValue(QString::fromLatin1(deviceStateText(seen.state)));
        sighting.addBindValue(QVariant::fromValue<qlonglong>(seen.firstSeen));
        sighting.addBindValue(QVariant::fromValue<qlonglong>(seen.lastSeen));
        if (!sighting.exec())
            throw SqlFailure(sighting.lastError());
    }
    if (!db.commit())
        throw SqlFailure(db.lastError());
}

// The text of a field, the integer of one, each refusing what Quillet never writes there.
std::string textField(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    if (value.typeId() != QMetaType::QString)
        throw Refusal{u"a field holds no text"_qs};
    const QString text = value.toString();
    if (static_cast<std::size_t>(text.size()) > LongestSavedText)
        throw Refusal{u"a field is longer than Quillet writes"_qs};
    return text.toStdString();
}

std::int64_t integerField(const QSqlQuery &query, int column, std::int64_t least, std::int64_t most)
{
    const QVariant value = query.value(column);
    bool ok = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    const std::int64_t number = ok ? value.toLongLong(&ok) : 0;
    if (!ok || number < least || number > most)
        throw Refusal{u"a field holds no number Quillet writes there"_qs};
    return number;
}

DeviceState stateField(const QSqlQuery &query, int column)
{
    const auto state = deviceStateFromText(textField(query, column));
    if (!state)
        throw Refusal{u"a device's state is none Quillet knows"_qs};
    return *state;
}

constexpr std::int64_t MaxTime = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MaxAddress = std::numeric_limits<std::uint32_t>::max();

void checkSchema(QSqlDatabase &db)
{
    if (single(db, u"PRAGMA application_id"_qs) != ApplicationId)
        throw Refusal{};
    const std::int64_t version = single(db, u"PRAGMA user_version"_qs);
    if (version > SweepFileVersion)
        throw NewerFormat{version};
    if (version < SweepFileVersion)
        throw Refusal{};
    QSqlQuery objects = run(db, u"SELECT type, name, sql FROM sqlite_master ORDER BY name"_qs);
    std::size_t count = 0;
    while (objects.next()) {
        if (count == Schema.size())
            throw Refusal{u"it holds more than a saved sweep"_qs};
        const TableSchema &expected = Schema[count++];
        if (objects.value(0).toString() != u"table"_qs ||
            objects.value(1).toString() != QLatin1String(expected.name) ||
            objects.value(2).toString() != QLatin1String(expected.sql))
            throw Refusal{u"its tables are not those of a saved sweep"_qs};
    }
    if (count != Schema.size())
        throw Refusal{u"its tables are not those of a saved sweep"_qs};
    QSqlQuery check = run(db, u"PRAGMA quick_check"_qs);
    if (!check.next() || check.value(0).toString() != u"ok"_qs)
        throw Refusal{u"the file is damaged"_qs};
}

SavedSweep readAll(QSqlDatabase &db)
{
    checkSchema(db);
    SavedSweep sweep;
    QSqlQuery saved = run(db, u"SELECT saved_at FROM sweep"_qs);
    if (!saved.next())
        throw Refusal{u"it says not when it was saved"_qs};
    sweep.savedAt = integerField(saved, 0, 0, MaxTime);

    QSqlQuery devices = run(db, u"SELECT * FROM devices ORDER BY id"_qs);
    while (devices.next()) {
        if (integerField(devices, 0, 1, MaxTime) !=
            static_cast<std::int64_t>(sweep.devices.size()) + 1)
            throw Refusal{u"its devices are not numbered as Quillet numbers them"_qs};
        DeviceRecord record;
        record.address = static_cast<std::uint32_t>(integerField(devices, 1, 0, MaxAddress));
        record.mac = textField(devices, 2);
        record.maker = textField(devices, 3);
        record.name = textField(devices, 4);
        const std::string from = textField(devices, 5);
        if (!from.empty()) {
            record.nameFrom = nameSourceFromWord(from);
            if (!record.nameFrom || record.name.empty())
                throw Refusal{u"a device's name comes from nowhere Quillet asks"_qs};
        }
        record.state = stateField(devices, 6);
        record.firstSeen = integerField(devices, 7, 0, MaxTime);
        record.lastSeen = integerField(devices, 8, 0, MaxTime);
        if (!devices.value(9).isNull())
            record.roundTripMs =
                static_cast<std::uint32_t>(integerField(devices, 9, 0, MaxAddress));
        record.previousAddress = textField(devices, 10);
        if (const auto fault = savedRecordFault(record))
            throw Refusal{QString::fromStdString(*fault)};
        sweep.devices.push_back(std::move(record));
    }

    QSqlQuery sightings = run(db, u"SELECT * FROM sightings ORDER BY rowid"_qs);
    while (sightings.next()) {
        Sighting seen;
        seen.device = static_cast<std::size_t>(integerField(sightings, 0, 1, MaxTime) - 1);
        seen.address = static_cast<std::uint32_t>(integerField(sightings, 1, 0, MaxAddress));
        seen.state = stateField(sightings, 2);
        seen.firstSeen = integerField(sightings, 3, 0, MaxTime);
        seen.lastSeen = integerField(sightings, 4, 0, MaxTime);
        if (const auto fault = savedSightingFault(seen, sweep.devices.size()))
            throw Refusal{QString::fromStdString(*fault)};
        sweep.sightings.push_back(seen);
    }
    return sweep;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// SQLite's result codes for a file that is no database or a damaged one.
bool isDamage(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == u"11"_qs || code == u"26"_qs;
}

} // namespace

QString saveSweepFile(const QString &path, const SavedSweep &sweep)
{
    const QFileInfo target(path);
    const QString cannot = u"Cannot save %1: "_qs.arg(shownPath(path));
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        return cannot + u"the file is read-only."_qs;
    // Beside the chosen file, so that the rename stays within one file system.
    QTemporaryFile temporary(target.absolutePath() + u"/."_qs + target.fileName() + u".XXXXXX"_qs);
    if (!temporary.open())
        return cannot + temporary.errorString() + u'.';
    temporary.close();
    temporary.setPermissions(target.exists() ? target.permissions()
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
    {
        const Connection connection;
        QSqlDatabase db = connection.add();
        db.setDatabaseName(temporary.fileName());
        if (!db.open())
            return cannot + db.lastError().text() + u'.';
        try {
            writeAll(db, sweep);
        } catch (const SqlFailure &failure) {
            return cannot + failure.error().text() + u'.';
        }
        db.close();
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), error);
    if (error)
        return cannot + QString::fromStdString(error.message()) + u'.';
    return {};
}

std::variant<SavedSweep, QString> openSweepFile(const QString &path)
{
    const QString cannot = u"Cannot open %1: "_qs.arg(shownPath(path));
    const QString notASweep = u"%1 is not a Quillet sweep"_qs.arg(shownPath(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannot + file.errorString() + u'.';
    // A file that is no SQLite database at all, such as a text renamed, is told at once.
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        return notASweep + u'.';
    file.close();

    const Connection connection;
    QSqlDatabase db = connection.add();
    // Immutable: SQLite neither locks it nor rolls back a journal left beside it, so the
    // file stays exactly as it is.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(u"immutable=1"_qs);
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"_qs);
    if (!db.open())
        return cannot + db.lastError().text() + u'.';
    try {
        // Nothing of the file's schema may run: a view or a trigger is refused anyway.
        run(db, u"PRAGMA trusted_schema = OFF"_qs);
        SavedSweep sweep = readAll(db);
        db.close();
        return sweep;
    } catch (const Refusal &refusal) {
        if (refusal.why.isEmpty())
            return notASweep + u'.';
        return notASweep + u": "_qs + refusal.why + u'.';
    } catch (const NewerFormat &newer) {
        return u"%1 was saved by a newer version of Quillet (format %2); this version reads "
               u"format %3."_qs.arg(shownPath(path))
                   .arg(newer.version)
                   .arg(SweepFileVersion);
    } catch (const SqlFailure &failure) {
        if (isDamage(failure.error()))
            return notASweep + u": the file is damaged."_qs;
        return cannot + failure.error().text() + u'.';
    }
}
