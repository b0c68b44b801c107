#include "ui/dialogs/OKCANCL2.h"

#include "ui/face/MakerWebAddress.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

// One entry per paragraph. Several lines keep the trailing blank they have always had, and
// the wording is kept as users know it.
QStringList helpLines()
{
    return {
        QStringLiteral(" "),
        MakerWebAddress,
        QString(),
        QStringLiteral("Create the range of addresss to ping (form xxx.xxx.xxx.xxx) "),
        QString(),
        QStringLiteral("Quillet:"),
        QStringLiteral("The application will ping the range you created. Any active "),
        QStringLiteral("devices will be displayed in the results table."),
        QString(),
        QStringLiteral("Stop:"),
        QStringLiteral("Will halt the current ping cycle."),
        QString(),
        QStringLiteral("Ping Host:"),
        QStringLiteral("Will ping one host. You can specify an IP-Address, or Hostname "),
        QStringLiteral("(uses DNS to resolve a hostname)."),
        QString(),
        QStringLiteral("Clear:"),
        QStringLiteral("Will clear the contents of the results and activity panals."),
        QString(),
        QStringLiteral("Batch Wizard:"),
        QStringLiteral("Opens a Wizard that allows you format commands around the "),
        QStringLiteral("current range, and export it as a batch file."),
        QString(),
        QStringLiteral("Export XXX:"),
        QStringLiteral("Allows you to take a copy of the current data present in the "),
        QStringLiteral("application. This option can be found under the File menu too."),
        QString(),
        QStringLiteral("Options:"),
        QStringLiteral("You can change the timeout value for the ping command. You "),
        QStringLiteral("can also change which additional information to scan for."),
    };
}

// Below this the text is too small to read; the lines then keep this size and the box
// scrolls sideways instead of wrapping them.
constexpr qreal SmallestPointSize = 6.5;
constexpr qreal PointSizeStep = 0.25;

// The lines are broken by hand. At a wide default font some of them are wider than the box
// and would wrap again, leaving a word or two alone on a line. So the box takes the largest
// font size, at most the default one, at which the widest line fits the width it wraps at.
void fitFontToLines(QTextEdit *box, const QStringList &lines)
{
    box->ensurePolished();
    const int scrollBar =
        box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box->verticalScrollBar());
    const qreal wrapWidth =
        box->width() - 2 * box->frameWidth() - scrollBar - 2 * box->document()->documentMargin();
    QFont font = box->font();
    const auto widest = [&] {
        const QFontMetricsF metrics(font, box);
        qreal width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    while (widest() > wrapWidth && font.pointSizeF() - PointSizeStep >= SmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - PointSizeStep);
    box->setFont(font);
    if (widest() > wrapWidth) {
        box->setLineWrapMode(QTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

} // namespace

TOKRightDlg2::TOKRightDlg2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      OKBtn(new QPushButton(tr("OK"), this)), Bevel1(new QFrame(this)),
      RichEdit1(new QTextEdit(Bevel1))
{
    setWindowTitle(tr("Help"));
    setFixedSize(451, 289);

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(368, 8, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(8, 8, 354, 273);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    // The box is free to type into; nothing typed is kept (see the class comment).
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 8, 337, 257);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->setAccessibleName(tr("Help text"));
    const QStringList lines = helpLines();
    fitFontToLines(RichEdit1, lines);
    RichEdit1->setPlainText(lines.join(QLatin1Char('\n')));

    setTabOrder(OKBtn, RichEdit1);
    OKBtn->setFocus();
}
