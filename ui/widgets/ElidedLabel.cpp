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
    parts_.clear();
    cutAt_ = cutAt;
    setText(text);
    setToolTip(tooltip.isEmpty() ? text : tooltip);
    update();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::setParts(const std::vector<StatusPart> &parts, const QString &tooltip)
{
    const QString whole = QString::fromStdString(StatusLine{parts, {}}.whole());
    setTextCutAt(whole, Qt::ElideRight, tooltip);
    parts_ = parts;
}

QString ElidedLabel::shownText() const
{
    const int width = contentsRect().width();
    if (parts_.empty())
        return fontMetrics().elidedText(text(), cutAt_, width);
    const QFontMetrics metrics = fontMetrics();
    const QString fitted = QString::fromStdString(fittedText(parts_, [&](const std::string &text) {
        return metrics.horizontalAdvance(QString::fromStdString(text)) <= width;
    }));
    // Only the parts that always stay are left: cut at the end, as a last resort.
    return metrics.elidedText(fitted, Qt::ElideRight, width);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), alignment().toInt() | Qt::TextSingleLine,
                          palette(), isEnabled(), shownText(), foregroundRole());
}
