#pragma once

#include <QLabel>
#include <QStringList>

// A one-line label that fits whatever width it gets: a text too long for it is cut at the
// end that matters least, with "…", or a text given with shorter forms of itself shows the
// longest form that fits; its tooltip holds the whole, as plain text. text() and what a screen
// reader reads stay the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // cutAt: Qt::ElideLeft keeps the text's end, Qt::ElideRight its start. tooltip: what the
    // tooltip says, the text itself when empty.
    void setTextCutAt(const QString &text, Qt::TextElideMode cutAt, const QString &tooltip = {});
    // A text and its shorter forms, longest first, the whole text first of all: the label
    // shows the first form that fits, or else the last one cut at its end.
    void setShortening(const QStringList &forms, const QString &tooltip);

    // Asks for no width of its own, so that a long text never widens the window.
    QSize minimumSizeHint() const override;

    // The text as it shows at the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode cutAt_ = Qt::ElideRight;
    QStringList forms_; // empty for a plain text
};
