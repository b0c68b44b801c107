#include "ui/widgets/Placement.h"

#include <QLabel>
#include <QPushButton>

QLabel *placedLabel(const char *name, const QString &text, int left, int top, QWidget *parent)
{
    auto *label = named(new QLabel(text, parent), name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton *placedButton(const char *name, const QString &text, const QRect &geometry,
                          QWidget *parent)
{
    return placed(new QPushButton(text, parent), name, geometry);
}
