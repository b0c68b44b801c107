#pragma once

#include "ui/face/Identity.h"

#include <QString>

// The maker's web address: shown in the main window's caption, the help text and the
// About box, and opened by the About box's link and the main window's banner. It is the
// project's homepage, set in CMakeLists.txt, as the package and the desktop entry have it.
inline const QString MakerWebAddress = QStringLiteral(QUILLET_HOMEPAGE_URL);

// Hands the maker's web address to the desktop's browser. Whether that worked is not
// looked at: without a browser the click simply has no effect.
void openMakerWebAddress();
