#include "ui/results/TableCopy.h"

#include "core/output/export_files.h"
#include "ui/results/ResultsModel.h"
#include "ui/widgets/PlainTip.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QToolTip>

namespace {

// Shows a cell's whole text as a tooltip when the column is too narrow for it, and what the
// model tells of the cell (a MAC address's maker, a new host), as plain text: a cell holds
// what a host said of itself.
class CutOffTextTips : public QObject
{
public:
    explicit CutOffTextTips(QAbstractItemView *table) : QObject(table), table_(table)
    {
        table->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex cell = table_->indexAt(help->pos());
        const QRect place = table_->visualRect(cell);
        QStringList tip;
        if (cell.isValid() && table_->sizeHintForIndex(cell).width() > place.width())
            tip << cell.data().toString();
        if (const QString more = cell.data(Qt::ToolTipRole).toString(); !more.isEmpty())
            tip << more;
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), plainTip(tip.join(u'\n')), table_->viewport(),
                               place);
        else
            QToolTip::hideText();
        return true;
    }

private:
    QAbstractItemView *table_;
};

} // namespace

QString selectedRowsText(const QAbstractItemView &table)
{
    const auto *model = qobject_cast<const ResultsModel *>(table.model());
    const QItemSelectionModel *selection = table.selectionModel();
    std::string text;
    for (int row = 0; model && selection && row < model->rowCount(); ++row) {
        if (!selection->isSelected(model->index(row, 0)))
            continue;
        text += resultsLine(ResultsModel::resultRow(model->row(row)));
        text += '\n';
    }
    return QString::fromStdString(text);
}

void addCopyAndTips(QAbstractItemView *table)
{
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *copy = new QAction(QObject::tr("Copy"), table);
    copy->setObjectName(QStringLiteral("CopyRows"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QAction::triggered, table,
                     [table] { QGuiApplication::clipboard()->setText(selectedRowsText(*table)); });
    table->addAction(copy);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);

    new CutOffTextTips(table);
}
