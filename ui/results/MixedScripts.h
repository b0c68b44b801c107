#pragma once

#include <QString>

// Whether a label of the host name (the text between dots) mixes letters of scripts that
// no one writes together, as a Cyrillic "о" in a Latin name does: such a name may be made to
// look like another. Latin goes with Han and Japanese kana, with Han and Bopomofo, or with
// Han and Hangul, as in the names of East Asia; digits, punctuation and combining marks
// belong to no script of their own.
bool mixesScripts(const QString &name);
