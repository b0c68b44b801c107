#pragma once

#include "core/devices/device_list.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

// The rows of the device list: one device each, in the order first seen, as plain texts.
// The list grows and changes while a sweep runs; showChanges() tells the views what changed
// since the last call, rows added and cells changed, never a reset (but after load()), so
// that a view keeps its sort, selection and scroll position.
class DeviceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        AddressColumn,
        MacColumn,
        MakerColumn,
        NameColumn,
        NameFromColumn,
        StateColumn,
        FirstSeenColumn,
        LastSeenColumn,
        RoundTripColumn,
        ColumnCount
    };
    // The role a proxy sorts by: addresses, times and round trips as numbers.
    static constexpr int SortRole = Qt::UserRole;

    explicit DeviceModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    DeviceList &devices() { return devices_; }
    const DeviceList &devices() const { return devices_; }
    // The record a row shows; nothing for a row the views do not know yet.
    const DeviceRecord *record(int row) const;
    // Tells the views what changed in devices() since the last call.
    void showChanges();
    // Replaces every device, and where each was seen, as a saved sweep holds them.
    void load(std::vector<DeviceRecord> records, const std::vector<Sighting> &sightings);

    // A row's texts, as the list shows them and its export writes them.
    static QString cellText(const DeviceRecord &record, int column);
    static QString headerText(int column);

private:
    DeviceList devices_;
    int shown_ = 0; // the rows the views know of
};

// The device list as its view shows it: sorted by any column, and filtered by a text that
// the address, MAC, maker or name holds (case aside) and by a state.
class DeviceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DeviceFilterModel(DeviceModel *devices, QObject *parent = nullptr);

    void setText(const QString &text);
    void setState(std::optional<DeviceState> state);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    DeviceModel *devices_;
    QString text_;
    std::optional<DeviceState> state_;
};
