#pragma once

class QPlainTextEdit;
class QString;

// Appends the program's own lines to the activity log, below everything in it.
//
// The user may type into the log and undo what they typed; the program's lines are no edit
// of theirs. So while the user has nothing to undo or redo, the lines stay out of the undo
// history: a sweep writes millions of them, and a record for each would cost more memory
// and time than the line itself. Once the user has edited, the lines are recorded like
// their edits, so that every step of the history still finds its text where it left it.
void appendOwnLines(QPlainTextEdit &log, const QString &lines);
