#pragma once

#include <QFrame>

#include <vector>

// One region of the main window: a raised edge one pixel wide, inside which the contents
// start. Children can be kept at a fixed distance from the right edge as the region widens.
class Panel : public QFrame
{
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr);

    // From now on child stays rightGap pixels left of the panel's right edge.
    void keepAtRight(QWidget *child, int rightGap);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAtRight(QWidget *child, int rightGap);

    struct RightAnchor
    {
        QWidget *child;
        int rightGap;
    };
    std::vector<RightAnchor> rightAnchors_;
};
