#include "tests/ui/ui_test_main.h"
#include "tests/ui/url_recorder.h"
#include "ui/dialogs/About.h"
#include "ui/face/MakerWebAddress.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void showsTheProductVersionAndLink()
    {
        TAboutBox dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("ProductName"))
                    ->text()
                    .startsWith(QStringLiteral("Quillet")));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Version"))->text(),
                 QStringLiteral("Version 2.0"));

        auto *link = dialog.findChild<QLabel *>(QStringLiteral("hyperlink"));
        QCOMPARE(link->text(), MakerWebAddress);
        QCOMPARE(link->toolTip(), MakerWebAddress);
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

        auto *logo = dialog.findChild<QLabel *>(QStringLiteral("ProgramIcon"));
        QCOMPARE(logo->toolTip(), MakerWebAddress);
        QCOMPARE(logo->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!logo->pixmap().isNull());
    }

    void hasOnlyAnOkButtonWithTheFocus()
    {
        TAboutBox dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        const auto buttons = dialog.findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.focusWidget(), buttons.first());
    }

    // Every label must be readable in full: inside the panel and clear of its neighbours.
    void labelsFitInsideThePanel()
    {
        TAboutBox dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        auto *panel = dialog.findChild<QFrame *>(QStringLiteral("Panel1"));
        const QRect inside = panel->contentsRect();
        for (const QLabel *label : panel->findChildren<QLabel *>()) {
            const QRect needed(label->pos(), label->sizeHint().expandedTo(label->size()));
            QVERIFY2(inside.contains(label->geometry()), qPrintable(label->objectName()));
            if (!label->wordWrap())
                QVERIFY2(inside.contains(needed), qPrintable(label->objectName()));
        }

        auto *comments = dialog.findChild<QLabel *>(QStringLiteral("Comments"));
        auto *link = dialog.findChild<QLabel *>(QStringLiteral("hyperlink"));
        QVERIFY(comments->heightForWidth(comments->width()) <= comments->height());
        QVERIFY(comments->geometry().bottom() < link->geometry().top());
        QVERIFY(comments->height() <= 3 * comments->fontMetrics().lineSpacing());
    }

    void logoAndLinkOpenTheWebAddressAndLeaveTheBoxOpen()
    {
        UrlRecorder browser;
        TAboutBox dialog;
        QList<QUrl> afterLogo;
        bool stillOpen = false;
        QTimer::singleShot(0, &dialog, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            QTest::mouseClick(shown->findChild<QLabel *>(QStringLiteral("ProgramIcon")),
                              Qt::LeftButton);
            afterLogo = browser.opened;
            QTest::mouseClick(shown->findChild<QLabel *>(QStringLiteral("hyperlink")),
                              Qt::LeftButton);
            stillOpen = shown->isVisible() && QApplication::activeModalWidget() == shown;
            QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("OKButton")),
                              Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));

        QCOMPARE(afterLogo, QList<QUrl>{QUrl(MakerWebAddress)});
        QCOMPARE(browser.opened, (QList<QUrl>{QUrl(MakerWebAddress), QUrl(MakerWebAddress)}));
        QVERIFY(stillOpen);
    }

    void aPressDraggedOffTheLinkOpensNothing()
    {
        UrlRecorder browser;
        TAboutBox dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        auto *link = dialog.findChild<QLabel *>(QStringLiteral("hyperlink"));
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-5, -5));
        QTest::mouseClick(link, Qt::RightButton);
        QVERIFY(browser.opened.isEmpty());
    }

    // With no browser the click must not bring up anything. Only on the offscreen platform,
    // where nothing can really be opened.
    void withoutABrowserALinkClickShowsNothing()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("would hand the address to the desktop's real browser");

        TAboutBox dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int windowsBefore = QApplication::topLevelWidgets().size();

        QTest::mouseClick(dialog.findChild<QLabel *>(QStringLiteral("hyperlink")), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void okAndEnterCloseWithAccepted()
    {
        TAboutBox byClick;
        QTimer::singleShot(0, &byClick, [] {
            QWidget *shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("OKButton")),
                              Qt::LeftButton);
        });
        QCOMPARE(byClick.exec(), int(QDialog::Accepted));

        TAboutBox byEnter;
        QTimer::singleShot(0, &byEnter, [] {
            QWidget *shown = QApplication::activeModalWidget();
            QVERIFY(shown && shown->focusWidget());
            QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(byEnter.exec(), int(QDialog::Accepted));
    }

    void isAFixedSizeWhiteDialogCentredOnTheScreen()
    {
        TAboutBox dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.size(), QSize(353, 304));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(dialog.grab().toImage().pixelColor(2, 2), QColor(Qt::white));
        const QPoint offCentre =
            dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);
    }
};

QUILLET_UI_TEST_MAIN(TestAbout)
#include "tst_about.moc"
