#include "ui/results/ActivityLog.h"

#include <QPlainTextEdit>
#include <QTextDocument>

void appendOwnLines(QPlainTextEdit &log, const QString &lines)
{
    QTextDocument *document = log.document();
    const bool userHistory = document->isUndoAvailable() || document->isRedoAvailable();
    if (userHistory) {
        log.appendPlainText(lines);
        return;
    }
    // Turning the history off empties it, and it is empty already.
    document->setUndoRedoEnabled(false);
    log.appendPlainText(lines);
    document->setUndoRedoEnabled(true);
}
