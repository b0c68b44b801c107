#pragma once

#include "core/lookup/host_questions.h"
#include "core/output/export_files.h"
#include "core/sweep/handover_queue.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MakerNames;

// The rows of the results table: address, MAC address and host name, as plain texts.
//
// A sweep may add a million rows, so the rows live in a compact store of their own texts
// and the view asks only for the rows it shows. Rows are only ever added at the end, in
// batches, and all removed at once; so a row keeps its number until the table is emptied.
// Rows of hosts new since the last sweep of the same range show their address in bold, those
// gone from the latest sweep of their range struck through, those that answered ARP and not
// the echo in italics, each with a tooltip that a screen reader reads as the cell's
// description; a MAC cell's tooltip names the card's maker, and for an address that more
// than one card claimed, underlined, every card; a host name's tells which protocol the host
// was asked by when it named itself, and warns of a name that mixes scripts. Tooltips are
// plain text. None of it is part of a row's texts.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 3;
    using Row = std::array<QString, ColumnCount>;

    // captions: the column headers, left to right.
    explicit ResultsModel(const QStringList &captions, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Empty rows at the end, and texts of cells; the user cannot edit them.
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    const Row &row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // Every row as it stands now, for another thread to read: the texts are shared with
    // the table, not copied, and later changes to the table do not reach them.
    std::vector<Row> snapshot() const { return {rows_.begin(), rows_.end()}; }
    // A row as the results file and the clipboard have it. A row whose reply is still
    // being handled may lack its cells: they come out empty. Any thread may call it.
    static ResultRow resultRow(const Row &row);
    // Adds the rows at the end in one go.
    void appendRows(std::vector<Row> &&rows);
    void setCell(int row, int column, const QString &text);
    // Removes every row, and the marks with them.
    void clear();

    // The rows' address cells show that their hosts are new since the last sweep.
    void markNew(const std::vector<int> &rows);
    bool isMarkedNew(int row) const { return markedNew_.contains(row); }
    // The host name of the row, shown or still to come, is the host's own answer by the
    // protocol given rather than the resolver's.
    void setNameSource(int row, NameSource source);
    // A mark that a sweep handed over for a row, which may still be on its way to the table.
    void markRow(int row, handover::RowMark mark, const QString &detail);
    // The rows' hosts are gone from the sweep of their range made at since ("14:07").
    void markGone(const std::vector<int> &rows, const QString &since);
    bool isMarkedGone(int row) const { return goneSince_.contains(row); }
    bool answersOnlyArp(int row) const { return answersOnlyArp_.contains(row); }
    bool hasAddressConflict(int row) const { return claimedBy_.contains(row); }
    // Where the row's host name came from when the host gave it itself; nothing for the
    // resolver's.
    std::optional<NameSource> nameSource(int row) const;
    // The round trip of the echo the row's host answered, in milliseconds, for a row shown or
    // still to come; the table shows it nowhere, the device list does.
    void setRoundTrip(int row, std::uint32_t milliseconds);
    // Nothing for a host that answered only ARP.
    std::optional<std::uint32_t> roundTripMs(int row) const;
    // Where the MAC cells' makers come from, if set.
    MakerNames *makerNames() const { return makers_; }
    // The cards that claimed the row's address when more than one did; empty otherwise.
    QString conflictCards(int row) const;
    // The maker of the row's card, as far as the registries are read; empty when not known.
    QString maker(int row) const;
    // Where the MAC cells' tooltips come from; the registries are read once rows come.
    void setMakerNames(MakerNames *makers);

    static constexpr int AddressColumn = 0;
    static constexpr int MacColumn = 1;
    static constexpr int HostNameColumn = 2;

private:
    QString nameTip(int row, const QString &name) const;

    QStringList captions_;
    // A deque grows without moving the rows it holds.
    std::deque<Row> rows_;
    void marksChanged(int row, int column);
    QString addressTip(int row) const;
    QString macTip(int row, const QString &mac) const;

    std::unordered_set<int> markedNew_;
    std::unordered_map<int, NameSource> nameSources_; // only the names hosts gave themselves
    std::unordered_set<int> answersOnlyArp_;
    std::unordered_map<int, QString> claimedBy_; // the cards of an address conflict
    std::unordered_map<int, QString> goneSince_;
    // Four bytes a row, by row; NoRoundTrip where the host did not answer the echo.
    static constexpr std::uint32_t NoRoundTrip = 0xFFFFFFFF;
    std::vector<std::uint32_t> roundTrips_;
    MakerNames *makers_ = nullptr;
};
