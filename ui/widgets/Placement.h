#pragma once

// How the windows put their controls in place: each control carries the name that its
// window gives it, and a control of the fixed layout stands at its design place.

#include <QLatin1String>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

template <typename Object> Object *named(Object *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

template <typename Widget> Widget *placed(Widget *widget, const char *name, const QRect &geometry)
{
    named(widget, name)->setGeometry(geometry);
    return widget;
}

// A label whose top left corner stands at (left, top), just as large as its text.
QLabel *placedLabel(const char *name, const QString &text, int left, int top, QWidget *parent);

QPushButton *placedButton(const char *name, const QString &text, const QRect &geometry,
                          QWidget *parent);
