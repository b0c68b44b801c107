#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <array>

class QPainter;

// Quillet's own pictures, drawn in code so that they need no image files.

// The program's icon, the About box's badge (a slate disc with echo rings), drawn into the
// square from (0, 0) to (size, size). The installed icon files and the windows' icon are
// all drawn by it.
void drawProgramIcon(QPainter &painter, qreal size);

// The sizes in pixels that the icon is installed in besides the scalable one.
inline constexpr std::array ProgramIconSizes{16, 32, 48, 64, 128, 256};

// The icon as a size x size picture on a transparent ground.
QImage programIconImage(int size);

// The icon at every installed size, for the windows' title bars and the task bar.
QIcon applicationIcon();

// The About box's logo, 275 x 96: a sonar badge and the product name.
QPixmap productLogo();

// The main window's banner link, 361 x 24: a small sonar mark, the product name and the
// host of the maker's web address.
QPixmap bannerPicture();
