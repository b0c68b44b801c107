#include "ui/widgets/OnScreen.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The frame a window manager put around a window's inside.
QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(),
            frame.right() - inside.right(), frame.bottom() - inside.bottom()};
}

} // namespace

void fitOnScreenOf(QWidget *window, const QWidget *owner)
{
    const QWidget *ownerWindow = owner->window();
    const QScreen *screen = ownerWindow->screen();
    if (!screen)
        return;
    // A window shown before stays where it was as far as it fits; one never shown has no
    // frame yet, and will get one like its owner's.
    const bool shownBefore = window->testAttribute(Qt::WA_WState_Created);
    const QRect room = screen->availableGeometry() - frameOf(shownBefore ? window : ownerWindow);
    QRect placed(QPoint(), window->size().boundedTo(room.size()));
    placed.moveCenter(shownBefore ? window->geometry().center()
                                  : ownerWindow->frameGeometry().center());
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    window->setGeometry(placed);
}
