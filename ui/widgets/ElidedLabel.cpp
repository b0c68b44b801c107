#include "ui/widgets/ElidedLabel.h"

#include "ui/widgets/PlainTip.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setTextCutAt(const QString &text, Qt::TextElideMode cutAt, const QString &tooltip)
{
    forms_.clear();
    cutAt_ = cutAt;
    setText(text);
    setToolTip(plainTip(tooltip.isEmpty() ? text : tooltip));
    update();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::setShortening(const QStringList &forms, const QString &tooltip)
{
    setTextCutAt(forms.value(0), Qt::ElideRight, tooltip);
    forms_ = forms;
}

QString ElidedLabel::shownText() const
{
    const int width = contentsRect().width();
    if (forms_.isEmpty())
        return fontMetrics().elidedText(text(), cutAt_, width);
    const QFontMetrics metrics = fontMetrics();
    for (const QString &form : forms_)
        if (metrics.horizontalAdvance(form) <= width)
            return form;
    // Not even the shortest form fits: cut at the end, as a last resort.
    return metrics.elidedText(forms_.constLast(), Qt::ElideRight, width);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), alignment().toInt() | Qt::TextSingleLine,
                          palette(), isEnabled(), shownText(), foregroundRole());
}
