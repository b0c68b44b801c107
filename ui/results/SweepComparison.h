#pragma once

#include "core/range/address_range.h"
#include "core/status/sweep_changes.h"

#include <optional>
#include <string>

class ResultsModel;

// Compares each whole sweep with the last whole sweep of the same range in this run: the rows
// a sweep added to the table are its hosts, and those new since then are marked in the table.
class SweepComparison
{
public:
    explicit SweepComparison(ResultsModel *table);

    // A sweep of range starts now; its rows follow the table's present ones.
    void started(const AddressRange &range);
    // The table was emptied: the sweep under way has no rows to compare.
    void cleared();
    // The sweep went through its whole range: what changed, if it is not the first of its
    // range, with the new hosts' rows marked.
    std::optional<SweepChanges> ended();

private:
    struct Sweep
    {
        AddressRange range;
        int firstRow = 0;
        std::string madeAt; // "14:05"
    };

    ResultsModel *table_;
    SweepHistory history_;
    std::optional<Sweep> underWay_;
};
