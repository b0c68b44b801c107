#include "ui/widgets/Panel.h"

Panel::Panel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void Panel::keepAtRight(QWidget *child, int rightGap)
{
    rightAnchors_.push_back({child, rightGap});
    placeAtRight(child, rightGap);
}

void Panel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    for (const auto &anchor : rightAnchors_)
        placeAtRight(anchor.child, anchor.rightGap);
}

void Panel::placeAtRight(QWidget *child, int rightGap)
{
    child->move(width() - rightGap - child->width(), child->y());
}
