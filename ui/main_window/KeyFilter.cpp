#include "ui/main_window/KeyFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace {

class KeyFilter : public QObject
{
public:
    KeyFilter(QWidget *widget, std::function<bool(const QKeyEvent &)> keyAllowed)
        : QObject(widget), keyAllowed_(std::move(keyAllowed))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        return !keyAllowed_(*static_cast<QKeyEvent *>(event));
    }

private:
    std::function<bool(const QKeyEvent &)> keyAllowed_;
};

} // namespace

void filterKeys(QWidget *widget, std::function<bool(const QKeyEvent &)> keyAllowed)
{
    new KeyFilter(widget, std::move(keyAllowed));
}
