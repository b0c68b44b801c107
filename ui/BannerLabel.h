#pragma once

#include <QLabel>

// A picture that takes clicks: the banner along the bottom of the activity log.
class BannerLabel : public QLabel
{
    Q_OBJECT

public:
    explicit BannerLabel(QWidget *parent = nullptr);

signals:
    // A left click, released over the picture.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
