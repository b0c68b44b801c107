#include "ui/results/DeviceModel.h"

#include <QDateTime>

namespace {

QString nameSourceText(const DeviceRecord &record)
{
    if (record.name.empty())
        return {};
    if (!record.nameFrom)
        return DeviceModel::tr("resolver");
    switch (*record.nameFrom) {
    case NameSource::Resolver:
        return DeviceModel::tr("resolver");
    case NameSource::Mdns:
        return QStringLiteral("mDNS");
    case NameSource::NetBios:
        return QStringLiteral("NetBIOS");
    case NameSource::Llmnr:
        return QStringLiteral("LLMNR");
    }
    return {};
}

// A time of today as its time of day; of another day with its date.
QString timeText(std::int64_t seconds)
{
    if (seconds <= 0)
        return {};
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds);
    if (when.date() == QDate::currentDate())
        return when.toString(QStringLiteral("HH:mm:ss"));
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

DeviceModel::DeviceModel(QObject *parent) : QAbstractTableModel(parent) {}

int DeviceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int DeviceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const DeviceRecord *DeviceModel::record(int row) const
{
    const auto &records = devices_.records();
    if (row < 0 || row >= shown_ || static_cast<std::size_t>(row) >= records.size())
        return nullptr;
    return &records[static_cast<std::size_t>(row)];
}

QString DeviceModel::cellText(const DeviceRecord &record, int column)
{
    switch (column) {
    case AddressColumn:
        return QString::fromStdString(dottedAddress(record.address));
    case MacColumn:
        return QString::fromStdString(record.mac);
    case MakerColumn:
        return QString::fromStdString(record.maker);
    case NameColumn:
        return QString::fromStdString(record.name);
    case NameFromColumn:
        return nameSourceText(record);
    case StateColumn:
        if (record.state == DeviceState::Moved && !record.previousAddress.empty())
            return tr("moved from %1").arg(QString::fromStdString(record.previousAddress));
        return QString::fromUtf8(deviceStateText(record.state));
    case FirstSeenColumn:
        return timeText(record.firstSeen);
    case LastSeenColumn:
        return timeText(record.lastSeen);
    case RoundTripColumn:
        return record.roundTripMs ? tr("%1 ms").arg(*record.roundTripMs) : QString{};
    default:
        return {};
    }
}

QString DeviceModel::headerText(int column)
{
    switch (column) {
    case AddressColumn:
        return tr("IP Address");
    case MacColumn:
        return tr("MAC Address");
    case MakerColumn:
        return tr("Maker");
    case NameColumn:
        return tr("Name");
    case NameFromColumn:
        return tr("Name From");
    case StateColumn:
        return tr("State");
    case FirstSeenColumn:
        return tr("First Seen");
    case LastSeenColumn:
        return tr("Last Seen");
    case RoundTripColumn:
        return tr("Round Trip");
    default:
        return {};
    }
}

QVariant DeviceModel::data(const QModelIndex &index, int role) const
{
    const DeviceRecord *shown = index.isValid() ? record(index.row()) : nullptr;
    if (!shown)
        return {};
    if (role == Qt::DisplayRole)
        return cellText(*shown, index.column());
    if (role == SortRole) {
        switch (index.column()) {
        case AddressColumn:
            return QVariant::fromValue<qulonglong>(shown->address);
        case StateColumn:
            return static_cast<int>(shown->state);
        case FirstSeenColumn:
            return QVariant::fromValue<qlonglong>(shown->firstSeen);
        case LastSeenColumn:
            return QVariant::fromValue<qlonglong>(shown->lastSeen);
        case RoundTripColumn:
            return shown->roundTripMs ? QVariant::fromValue<qlonglong>(*shown->roundTripMs)
                                      : QVariant::fromValue<qlonglong>(-1);
        default:
            return cellText(*shown, index.column()).toCaseFolded();
        }
    }
    return {};
}

QVariant DeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headerText(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void DeviceModel::showChanges()
{
    const DeviceList::Changes changes = devices_.takeChanges();
    const int size = static_cast<int>(devices_.records().size());
    if (changes.reloaded) {
        beginResetModel();
        shown_ = size;
        endResetModel();
        return;
    }
    // Changed rows in runs, one signal per run.
    for (std::size_t i = 0; i < changes.updated.size();) {
        std::size_t end = i + 1;
        while (end < changes.updated.size() && changes.updated[end] == changes.updated[end - 1] + 1)
            ++end;
        emit dataChanged(index(static_cast<int>(changes.updated[i]), 0),
                         index(static_cast<int>(changes.updated[end - 1]), ColumnCount - 1),
                         {Qt::DisplayRole, SortRole});
        i = end;
    }
    if (size > shown_) {
        beginInsertRows({}, shown_, size - 1);
        shown_ = size;
        endInsertRows();
    }
}

void DeviceModel::load(std::vector<DeviceRecord> records, const std::vector<Sighting> &sightings)
{
    devices_.load(std::move(records), sightings);
    showChanges();
}

DeviceFilterModel::DeviceFilterModel(DeviceModel *devices, QObject *parent)
    : QSortFilterProxyModel(parent), devices_(devices)
{
    setSourceModel(devices);
    setSortRole(DeviceModel::SortRole);
    setDynamicSortFilter(true);
}

void DeviceFilterModel::setText(const QString &text)
{
    text_ = text.trimmed();
    invalidateRowsFilter();
}

void DeviceFilterModel::setState(std::optional<DeviceState> state)
{
    state_ = state;
    invalidateRowsFilter();
}

bool DeviceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const DeviceRecord *record = devices_->record(sourceRow);
    if (!record)
        return false;
    if (state_ && record->state != *state_)
        return false;
    if (text_.isEmpty())
        return true;
    for (const int column : {DeviceModel::AddressColumn, DeviceModel::MacColumn,
                             DeviceModel::MakerColumn, DeviceModel::NameColumn})
        if (DeviceModel::cellText(*record, column).contains(text_, Qt::CaseInsensitive))
            return true;
    return false;
}
