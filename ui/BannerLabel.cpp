#include "BannerLabel.h"

#include <QMouseEvent>

BannerLabel::BannerLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void BannerLabel::mousePressEvent(QMouseEvent *event)
{
    // Taking the press makes the release come here as well.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void BannerLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
