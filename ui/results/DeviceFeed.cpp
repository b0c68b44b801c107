#include "ui/results/DeviceFeed.h"

#include "core/devices/device_list.h"
#include "core/lookup/mac_text.h"
#include "core/sweep/reply_handling.h"
#include "ui/results/DeviceModel.h"
#include "ui/results/MakerNames.h"
#include "ui/results/ResultsModel.h"

#include <QDateTime>

DeviceFeed::DeviceFeed(ResultsModel *table, DeviceModel *devices, QObject *parent)
    : QObject(parent), table_(table), devices_(devices)
{
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(ShowIntervalMs);
    connect(&showTimer_, &QTimer::timeout, this, &DeviceFeed::showNow);
    connect(table_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsCame(first, last); });
    connect(table_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    cellsChanged(from.row(), to.row(), to.column());
            });
}

void DeviceFeed::roundBegan(const AddressRange &range, bool askedByArp)
{
    devices_->devices().beginRound(range, askedByArp);
}

void DeviceFeed::roundWentThrough()
{
    devices_->devices().roundWentThrough();
    showNow();
}

void DeviceFeed::roundStopped()
{
    devices_->devices().roundStopped();
    showNow();
}

void DeviceFeed::rowsCame(int first, int last)
{
    for (int row = first; row <= last; ++row)
        sightRow(row);
}

void DeviceFeed::cellsChanged(int first, int last, int lastColumn)
{
    // A row's host name is its last cell: the row is whole once it is in.
    if (lastColumn < ResultsModel::HostNameColumn)
        return;
    for (int row = first; row <= last; ++row)
        sightRow(row);
}

void DeviceFeed::sightRow(int row)
{
    const ResultsModel::Row &texts = table_->row(row);
    if (texts[ResultsModel::HostNameColumn].isNull())
        return; // its cells are still to come
    const auto address = addressFromDotted(texts[ResultsModel::AddressColumn].toStdString());
    if (!address)
        return;
    DeviceSighting host;
    host.address = *address;
    const QString &mac = texts[ResultsModel::MacColumn];
    if (isMacText(mac.toStdString())) {
        host.mac = mac.toStdString();
        if (const MakerNames *makers = table_->makerNames())
            host.maker = makers->makerOf(mac).toStdString();
    }
    const QString &name = texts[ResultsModel::HostNameColumn];
    if (name != QLatin1String(NotFoundText) && name != QLatin1String(NotAskedText)) {
        host.name = name.toStdString();
        host.nameFrom = table_->nameSource(row);
    }
    host.answersOnlyArp = table_->answersOnlyArp(row);
    host.roundTripMs = table_->roundTripMs(row);
    host.conflict = table_->hasAddressConflict(row);
    devices_->devices().sighted(host, QDateTime::currentSecsSinceEpoch());
    showSoon();
}

void DeviceFeed::showSoon()
{
    if (!showTimer_.isActive())
        showTimer_.start();
}

void DeviceFeed::showNow()
{
    showTimer_.stop();
    devices_->showChanges();
}
