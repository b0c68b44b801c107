#pragma once

#include "core/range/address_range.h"

#include <QObject>
#include <QTimer>

class DeviceModel;
class ResultsModel;

// Brings what the results table receives into the device list: each row, once its last
// cell is in, is a sighting of its host (address, card, maker, name, round trip, ARP only,
// conflict),
// and the window says when a round of a range begins and how it ended. The list's view
// learns of the changes at most every ShowInterval, in one go.
class DeviceFeed : public QObject
{
    Q_OBJECT

public:
    DeviceFeed(ResultsModel *table, DeviceModel *devices, QObject *parent = nullptr);

    // askedByArp: whether the round can find the hosts that answer only ARP.
    void roundBegan(const AddressRange &range, bool askedByArp);
    // The round went through its whole range, every row of it in the table.
    void roundWentThrough();
    void roundStopped();

    static constexpr int ShowIntervalMs = 100;

private:
    void rowsCame(int first, int last);
    void cellsChanged(int first, int last, int lastColumn);
    void sightRow(int row);
    void showSoon();
    void showNow();

    ResultsModel *table_;
    DeviceModel *devices_;
    QTimer showTimer_;
};
