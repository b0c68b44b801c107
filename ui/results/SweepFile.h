#pragma once

#include "core/devices/saved_sweep.h"

#include <QString>

#include <variant>

// A saved sweep is a SQLite database that the user names (its tables are described in the
// manual page). It is written whole to a temporary file beside the chosen one and then
// renamed over it, so that a failed save leaves the earlier file as it was. Opening reads the
// file without changing it: it is opened read-only and immutable, its schema must be exactly
// the one Quillet writes (no other table, view, trigger or index, so nothing stored in it
// ever runs), and every field is checked before anything of it is shown.

// The file format's version that this program writes and reads.
inline constexpr int SweepFileVersion = 1;

// Writes the sweep to path; an empty text when it went well, else the message for the user.
QString saveSweepFile(const QString &path, const SavedSweep &sweep);

// The sweep that path holds, or the message for the user why it is refused.
std::variant<SavedSweep, QString> openSweepFile(const QString &path);
