#pragma once

#include "core/range/address_range.h"
#include "core/status/sweep_changes.h"

#include <optional>
#include <string>
#include <vector>

class ResultsModel;

// Compares each whole sweep with the last whole sweep of the same range in this run: the rows
// a sweep added to the table are its hosts, with their cards where the MAC cells know them.
// The rows of hosts new since then are marked in the table, and so are the earlier sweep's
// rows of hosts that are gone from the latest one (while the table still holds them).
class SweepComparison
{
public:
    explicit SweepComparison(ResultsModel *table);

    // A sweep of range starts now; its rows follow the table's present ones. askedByArp:
    // whether it looks for the hosts that answer only ARP; where it does not, the earlier
    // sweep's such hosts are neither gone now nor new when a later sweep looks again.
    void started(const AddressRange &range, bool askedByArp = true);
    // The table was emptied: the sweep under way has no rows to compare, and the earlier
    // sweeps' rows are gone.
    void cleared();
    // The sweep under way was stopped: it is no sweep to compare.
    void stopped();
    // The sweep went through its whole range: what changed, if it is not the first of its
    // range, with the new hosts' rows marked.
    std::optional<SweepChanges> ended();
    // A sweep opened from a file, saved at since: the next whole sweep of a range that holds
    // any of its hosts is compared with them.
    void compareNextWith(std::vector<SweptHost> hosts, const std::string &since);

private:
    struct Sweep
    {
        AddressRange range;
        int firstRow = 0;
        std::string madeAt; // "14:05"
        bool askedByArp = true;
    };

    // The rows of the last whole sweep of a range, while the table holds them.
    struct Rows
    {
        AddressRange range;
        int firstRow = 0;
        int endRow = 0;
    };

    void markGone(const Sweep &sweep);

    ResultsModel *table_;
    SweepHistory history_;
    std::optional<Sweep> underWay_;
    std::vector<Rows> rowsOfRanges_; // the latest first, as many as the history keeps
};
