#pragma once

// Tooltips as a user meets them: the one a table shows when the pointer rests on a cell, and
// what a tooltip reads like once shown.

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

// The tooltip the table shows when the pointer rests on the cell; empty for none.
inline QString tipAt(QAbstractItemView *table, const QModelIndex &cell)
{
    QToolTip::hideText();
    const QPoint at = table->visualRect(cell).center();
    QHelpEvent hover(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A tooltip's text as a user reads it: a tip that looks like rich text is shown as such.
inline QString readAsShown(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}
