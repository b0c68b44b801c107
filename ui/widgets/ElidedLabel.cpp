#include "ui/widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setTextCutAt(const QString &text, Qt::TextElideMode cutAt, const QString &tooltip)
{
    cutAt_ = cutAt;
    setText(text);
    setToolTip(tooltip.isEmpty() ? text : tooltip);
    update();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), cutAt_, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), alignment().toInt() | Qt::TextSingleLine,
                          palette(), isEnabled(), shownText(), foregroundRole());
}
