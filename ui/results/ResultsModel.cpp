#include "ui/results/ResultsModel.h"

#include "ui/results/MakerNames.h"
#include "ui/results/MixedScripts.h"

#include <QFont>

#include <iterator>

ResultsModel::ResultsModel(const QStringList &captions, QObject *parent)
    : QAbstractTableModel(parent), captions_(captions)
{}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &text =
        rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    const int row = index.row();
    const bool address = index.column() == AddressColumn;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text;
    case Qt::FontRole:
        if (address && (isMarkedNew(row) || answersOnlyArp(row) || isMarkedGone(row))) {
            QFont font;
            font.setBold(isMarkedNew(row));
            font.setItalic(answersOnlyArp(row));
            font.setStrikeOut(isMarkedGone(row));
            return font;
        }
        if (index.column() == MacColumn && claimedBy_.contains(row)) {
            QFont underlined;
            underlined.setUnderline(true);
            return underlined;
        }
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString tip = address                            ? addressTip(row)
                            : index.column() == MacColumn      ? macTip(row, text)
                            : index.column() == HostNameColumn ? nameTip(row, text)
                                                               : QString();
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

// Where a name that a host gave itself came from (a name from the resolver, like a cell
// without a name, tells nothing of it), and whether it mixes scripts.
QString ResultsModel::nameTip(int row, const QString &name) const
{
    QStringList tips;
    if (const auto from = nameSources_.find(row); from != nameSources_.end()) {
        switch (from->second) {
        case NameSource::Mdns:
            tips << tr("Name given by the host itself, asked by mDNS");
            break;
        case NameSource::NetBios:
            tips << tr("Name given by the host itself, asked by NetBIOS");
            break;
        case NameSource::Llmnr:
            tips << tr("Name given by the host itself, asked by LLMNR");
            break;
        case NameSource::Resolver:
            break;
        }
    }
    if (mixesScripts(name))
        tips << tr("Mixes scripts in one part of the name: it may imitate another name");
    return tips.join(u'\n');
}

QString ResultsModel::addressTip(int row) const
{
    QStringList tips;
    if (isMarkedNew(row))
        tips << tr("New since the last sweep of this range");
    if (answersOnlyArp(row))
        tips << tr("Answers ARP, not ping");
    if (const auto gone = goneSince_.find(row); gone != goneSince_.end())
        tips << tr("Gone from the sweep of this range at %1").arg(gone->second);
    return tips.join(u'\n');
}

QString ResultsModel::macTip(int row, const QString &mac) const
{
    QStringList tips;
    if (const auto claimed = claimedBy_.find(row); claimed != claimedBy_.end())
        tips << tr("Address conflict: claimed by %1").arg(claimed->second);
    if (makers_) {
        const QString maker = makers_->tipFor(mac);
        if (!maker.isEmpty())
            tips << maker;
    }
    return tips.join(u'\n');
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= captions_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions_[section];
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool ResultsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row != rowCount() || count < 1)
        return false; // rows come only at the end
    appendRows(std::vector<Row>(static_cast<std::size_t>(count)));
    return true;
}

bool ResultsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return false;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

void ResultsModel::appendRows(std::vector<Row> &&rows)
{
    if (rows.empty())
        return;
    if (makers_)
        makers_->prepare();
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    endInsertRows();
    rows.clear();
}

void ResultsModel::setCell(int row, int column, const QString &text)
{
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void ResultsModel::clear()
{
    nameSources_.clear(); // also those of rows that were still to come
    roundTrips_ = {};
    // Marks may be there for rows still on their way.
    answersOnlyArp_.clear();
    claimedBy_.clear();
    if (rows_.empty())
        return;
    beginResetModel();
    rows_ = {}; // gives the memory back, not only the rows
    markedNew_.clear();
    goneSince_.clear();
    endResetModel();
}

void ResultsModel::markNew(const std::vector<int> &rows)
{
    for (const int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        markedNew_.insert(row);
        marksChanged(row, AddressColumn);
    }
}

void ResultsModel::setNameSource(int row, NameSource source)
{
    nameSources_[row] = source;
    if (row < rowCount()) {
        const QModelIndex changed = index(row, HostNameColumn);
        emit dataChanged(changed, changed, {Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }
}

std::optional<NameSource> ResultsModel::nameSource(int row) const
{
    const auto found = nameSources_.find(row);
    if (found == nameSources_.end())
        return std::nullopt;
    return found->second;
}

void ResultsModel::setRoundTrip(int row, std::uint32_t milliseconds)
{
    if (row < 0 || milliseconds == NoRoundTrip)
        return;
    const auto at = static_cast<std::size_t>(row);
    if (roundTrips_.size() <= at)
        roundTrips_.resize(at + 1, NoRoundTrip);
    roundTrips_[at] = milliseconds;
}

std::optional<std::uint32_t> ResultsModel::roundTripMs(int row) const
{
    const auto at = static_cast<std::size_t>(row);
    if (row < 0 || at >= roundTrips_.size() || roundTrips_[at] == NoRoundTrip)
        return std::nullopt;
    return roundTrips_[at];
}

void ResultsModel::markRow(int row, handover::RowMark mark, const QString &detail)
{
    if (row < 0)
        return;
    if (mark == handover::RowMark::AnswersOnlyArp) {
        answersOnlyArp_.insert(row);
        marksChanged(row, AddressColumn);
    } else {
        claimedBy_[row] = detail;
        marksChanged(row, MacColumn);
    }
}

void ResultsModel::markGone(const std::vector<int> &rows, const QString &since)
{
    for (const int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        goneSince_[row] = since;
        marksChanged(row, AddressColumn);
    }
}

// A row still on its way to the table has nothing to repaint yet.
void ResultsModel::marksChanged(int row, int column)
{
    if (row >= rowCount())
        return;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed,
                     {Qt::FontRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

void ResultsModel::setMakerNames(MakerNames *makers)
{
    makers_ = makers;
}

ResultRow ResultsModel::resultRow(const Row &row)
{
    return {row[0].toStdString(), row[1].toStdString(), row[2].toStdString()};
}

QString ResultsModel::conflictCards(int row) const
{
    const auto claimed = claimedBy_.find(row);
    return claimed == claimedBy_.end() ? QString() : claimed->second;
}

QString ResultsModel::maker(int row) const
{
    return makers_ ? makers_->makerOf(this->row(row)[MacColumn]) : QString();
}
