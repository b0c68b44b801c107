#include "ui/results/SweepComparison.h"

#include "ui/results/ResultsModel.h"

#include <QTime>

#include <unordered_set>
#include <vector>

SweepComparison::SweepComparison(ResultsModel *table) : table_(table) {}

void SweepComparison::started(const AddressRange &range)
{
    underWay_ = Sweep{range, table_->rowCount(),
                      QTime::currentTime().toString(QStringLiteral("HH:mm")).toStdString()};
}

void SweepComparison::cleared()
{
    underWay_.reset();
}

std::optional<SweepChanges> SweepComparison::ended()
{
    if (!underWay_)
        return std::nullopt;
    const Sweep sweep = *underWay_;
    underWay_.reset();
    std::vector<std::string> hosts;
    for (int row = sweep.firstRow; row < table_->rowCount(); ++row)
        hosts.push_back(table_->row(row)[ResultsModel::AddressColumn].toStdString());
    auto changes = history_.record(sweep.range, hosts, sweep.madeAt);
    if (changes) {
        const std::unordered_set<std::string> added(changes->added.begin(), changes->added.end());
        std::vector<int> rows;
        for (int row = sweep.firstRow; row < table_->rowCount(); ++row)
            if (added.contains(hosts[static_cast<std::size_t>(row - sweep.firstRow)]))
                rows.push_back(row);
        table_->markNew(rows);
    }
    return changes;
}
