#pragma once

#include <QPixmap>

// Quillet's own pictures, drawn in code so that they need no image files.

// The About box's logo, 275 x 96: a sonar badge and the product name.
QPixmap productLogo();

// The main window's banner link, 361 x 24: a small sonar mark, the product name and the
// host of the maker's web address.
QPixmap bannerPicture();
