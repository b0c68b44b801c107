#include "ui/results/SweepComparison.h"

#include "core/lookup/mac_text.h"
#include "ui/results/ResultsModel.h"

#include <QTime>

#include <algorithm>
#include <unordered_set>
#include <vector>

SweepComparison::SweepComparison(ResultsModel *table) : table_(table) {}

void SweepComparison::started(const AddressRange &range, bool askedByArp)
{
    underWay_ =
        Sweep{range, table_->rowCount(),
              QTime::currentTime().toString(QStringLiteral("HH:mm")).toStdString(), askedByArp};
}

void SweepComparison::cleared()
{
    underWay_.reset();
    rowsOfRanges_.clear();
}

void SweepComparison::stopped()
{
    underWay_.reset();
}

std::optional<SweepChanges> SweepComparison::ended()
{
    if (!underWay_)
        return std::nullopt;
    const Sweep sweep = *underWay_;
    underWay_.reset();
    std::vector<SweptHost> hosts;
    for (int row = sweep.firstRow; row < table_->rowCount(); ++row) {
        const ResultsModel::Row &texts = table_->row(row);
        std::string mac = texts[ResultsModel::MacColumn].toStdString();
        if (!isMacText(mac))
            mac.clear();
        hosts.push_back({texts[ResultsModel::AddressColumn].toStdString(), std::move(mac),
                         table_->answersOnlyArp(row)});
    }
    auto changes = history_.record(sweep.range, hosts, sweep.madeAt, sweep.askedByArp);
    if (changes) {
        const std::unordered_set<std::string> added(changes->added.begin(), changes->added.end());
        std::vector<int> rows;
        for (int row = sweep.firstRow; row < table_->rowCount(); ++row)
            if (added.contains(hosts[static_cast<std::size_t>(row - sweep.firstRow)].address))
                rows.push_back(row);
        table_->markNew(rows);
    }
    markGone(sweep);
    return changes;
}

void SweepComparison::compareNextWith(std::vector<SweptHost> hosts, const std::string &since)
{
    history_.compareNextWith(std::move(hosts), since);
}

// The earlier sweep's rows whose address no row of this sweep has, but those of hosts that
// answered only ARP where this sweep did not ask by ARP.
void SweepComparison::markGone(const Sweep &sweep)
{
    const int endRow = table_->rowCount();
    const auto earlier = std::find_if(rowsOfRanges_.begin(), rowsOfRanges_.end(),
                                      [&](const Rows &rows) { return rows.range == sweep.range; });
    if (earlier != rowsOfRanges_.end()) {
        std::unordered_set<QString> now;
        for (int row = sweep.firstRow; row < endRow; ++row)
            now.insert(table_->row(row)[ResultsModel::AddressColumn]);
        std::vector<int> gone;
        for (int row = earlier->firstRow; row < earlier->endRow; ++row)
            if (!now.contains(table_->row(row)[ResultsModel::AddressColumn]) &&
                (sweep.askedByArp || !table_->answersOnlyArp(row)))
                gone.push_back(row);
        table_->markGone(gone, QString::fromStdString(sweep.madeAt));
        rowsOfRanges_.erase(earlier);
    }
    rowsOfRanges_.insert(rowsOfRanges_.begin(), Rows{sweep.range, sweep.firstRow, endRow});
    if (rowsOfRanges_.size() > SweepHistory::RangesKept)
        rowsOfRanges_.pop_back();
}
