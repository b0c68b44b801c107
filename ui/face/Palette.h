#pragma once

#include <QColor>

// The colours of the main window's header strips; the pictures take theirs from here too,
// so that they match the strips.
namespace palette {

inline const QColor SkyBlue(166, 202, 240); // the results strip
inline const QColor SlateBlue(96, 96, 141); // the activity strip
inline const QColor DeepSlate(50, 50, 88);  // a darker slate for the pictures' shading

} // namespace palette
