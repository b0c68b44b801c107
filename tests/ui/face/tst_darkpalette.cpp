// Every window under a dark desktop palette (the Fusion style with light text on dark
// grey): every text reads, measured on the rendered window, not on the colours asked for.
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/OKCANCL2.h"
#include "ui/dialogs/batchWiz.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <cmath>
#include <functional>
#include <memory>

namespace {

QPalette darkPalette()
{
    QPalette dark;
    const QColor window(53, 53, 53), base(35, 35, 35), text(238, 238, 238);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(100, 160, 255));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    return dark;
}

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Within the area a text takes on the rendered picture: the background is the colour most
// of its pixels have, the text the pixel that stands out from it most. Anti-aliased edges
// lie between the two and do not count.
double textContrast(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}

// Where a widget draws its text: a label's text within its contents, a button's in its
// middle, a text box's within its frame; nothing for widgets without text of their own.
QRect textArea(QWidget *widget)
{
    QString text;
    QRect room = widget->contentsRect();
    int alignment = Qt::AlignCenter;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (!label->pixmap().isNull() || label->text().trimmed().isEmpty())
            return {};
        text = label->text();
        alignment = label->alignment().toInt();
        if (label->wordWrap())
            return room;
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        text = button->text();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        return edit->text().isEmpty() ? QRect() : room;
    } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        return rich->toPlainText().isEmpty() ? QRect() : rich->viewport()->geometry();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        return plain->toPlainText().isEmpty() ? QRect() : plain->viewport()->geometry();
    }
    if (text.trimmed().isEmpty())
        return {};
    return widget->style()
        ->itemTextRect(widget->fontMetrics(), room, alignment, widget->isEnabled(), text)
        .intersected(widget->rect());
}

struct Window
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

const Window windows[] = {
    {"main-window", [] { return std::make_unique<TForm1>(); }},
    {"about", [] { return std::make_unique<TAboutBox>(); }},
    {"help", [] { return std::make_unique<TOKRightDlg2>(); }},
    {"batch-wizard",
     [] {
         return std::make_unique<TForm2>(u"10.0.0.1"_s, u"10.0.0.3"_s,
                                         *parseAddressRange("10.0.0.1", "10.0.0.3"));
     }},
};

} // namespace

class TestDarkPalette : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(u"Fusion"_s);
        QApplication::setPalette(darkPalette());
    }

    void everyTextStandsOutFromWhatIsBehindIt()
    {
        for (const Window &kind : windows) {
            const std::unique_ptr<QWidget> window = kind.make();
            QVERIFY(show(*window));
            const QImage picture = window->grab().toImage();
            // The pictures are in device pixels; the areas in the window's own.
            const qreal scale = picture.devicePixelRatio();
            int texts = 0;
            for (QWidget *widget : window->findChildren<QWidget *>()) {
                // Greyed-out controls are meant to recede.
                if (!widget->isVisibleTo(window.get()) || !widget->isEnabled())
                    continue;
                const QRect area = textArea(widget);
                if (area.isEmpty())
                    continue;
                const QRect inWindow(widget->mapTo(window.get(), area.topLeft()), area.size());
                const QRect pixels(
                    QPoint(qRound(inWindow.left() * scale), qRound(inWindow.top() * scale)),
                    QSize(qRound(inWindow.width() * scale), qRound(inWindow.height() * scale)));
                const double ratio = textContrast(picture, pixels.intersected(picture.rect()));
                ++texts;
                QVERIFY2(ratio >= 4.5,
                         qPrintable(QStringLiteral("%1: %2 reads %3:1")
                                        .arg(QLatin1String(kind.name), widget->objectName())
                                        .arg(ratio, 0, 'f', 1)));
            }
            QVERIFY2(texts >= 2, kind.name);
            if (const QByteArray folder = qgetenv("QUILLET_SHOTS"); !folder.isEmpty())
                picture.save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(kind.name) +
                             u"-dark.png"_s);
        }
    }

    // The banner's band goes on to the window's edge in the band's colour.
    void theBannerHasNoBlockOfAnotherColourAtItsEnd()
    {
        TForm1 form;
        QVERIFY(show(form));
        form.resize(form.width() + 200, form.height());
        QApplication::processEvents();
        QLabel *banner = child<QLabel>(form, "Image1");
        const QImage picture = banner->grab().toImage();
        const int middle = picture.height() / 2;
        const QRgb end = picture.pixel(picture.width() - 2, middle);
        const QRgb pictureEnd =
            picture.pixel(qRound((banner->pixmap().width() - 2) * picture.devicePixelRatio()), 1);
        QVERIFY2(contrast(end, pictureEnd) < 1.2,
                 qPrintable(QColor(end).name() + u" after "_s + QColor(pictureEnd).name()));
    }
};

QUILLET_UI_TEST_MAIN(TestDarkPalette)
#include "tst_darkpalette.moc"
