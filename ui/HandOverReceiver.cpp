#include "HandOverReceiver.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

template <typename... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};

QString FromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

HandOverReceiver::HandOverReceiver(HandOverQueue &queue, QPlainTextEdit *log, QTreeWidget *table)
    : queue_(queue), log_(log), table_(table)
{
    queue_.SetWakeUp([this] {
        QMetaObject::invokeMethod(this, &HandOverReceiver::applyPending, Qt::QueuedConnection);
    });
}

HandOverReceiver::~HandOverReceiver()
{
    queue_.SetWakeUp({});
}

void HandOverReceiver::applyPending()
{
    const std::vector<handover::Change> changes = queue_.TakeAll();
    if (changes.empty())
        return;

    QStringList lines;
    QList<QTreeWidgetItem *> newRows;
    bool ended = false;
    for (const auto &change : changes) {
        std::visit(Overloaded{
                       [&](const handover::LogLine &line) { lines << FromUtf8(line.text); },
                       [&](const handover::RowAdded &row) {
                           auto *item = new QTreeWidgetItem(QStringList{FromUtf8(row.caption)});
                           openRows_[row.row] = item;
                           newRows << item;
                       },
                       [&](const handover::CellSet &cell) {
                           const auto row = openRows_.find(cell.row);
                           if (row == openRows_.end())
                               return; // its row was cleared away
                           row->second->setText(static_cast<int>(cell.cell), FromUtf8(cell.text));
                           // The host name is the last cell a reply fills.
                           if (cell.cell == handover::Cell::HostName)
                               openRows_.erase(row);
                       },
                       [&](const handover::SweepEnded &) { ended = true; },
                   },
                   change);
    }
    if (!lines.isEmpty())
        log_->appendPlainText(lines.join(QLatin1Char('\n')));
    if (!newRows.isEmpty())
        table_->addTopLevelItems(newRows);
    if (ended)
        emit sweepEnded();
}

void HandOverReceiver::forgetRows()
{
    openRows_.clear();
}
