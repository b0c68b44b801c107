#pragma once

#include <QString>

class QAbstractItemView;

// What users expect of a results table beyond looking at it: rows are selected with a click,
// Shift, Ctrl and Ctrl+A; Ctrl+C and the context menu's "Copy" put the selected rows on the
// clipboard as the results file has them, one line per row in table order; and a cell whose
// text is cut off shows it in full as a tooltip. Nothing of this sorts the table.
void addCopyAndTips(QAbstractItemView *table);

// The selected rows of table, a view of a ResultsModel, as the results file has them, each
// line ending in "\n"; the export takes its rows through the same model function.
QString selectedRowsText(const QAbstractItemView &table);
