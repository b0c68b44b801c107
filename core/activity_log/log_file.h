#pragma once

#include "core/activity_log/log_store.h"

#include <string>

class WriteCancel;

// Writes the log's lines to the file at path as Export TXT writes the log: the bytes of
// TextFile for the lines joined by "\n" (each line ends with CR LF; an empty log gives an
// empty file). The text is made a piece at a time from the store, never whole. Throws as
// TextFile does; a cancel ends the writing with WriteCancelled.
void writeLogFile(const std::string &path, const LogStore &log,
                  const WriteCancel *cancel = nullptr);
