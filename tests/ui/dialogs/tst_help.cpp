#include "tests/ui/ui_test_main.h"
#include "ui/dialogs/OKCANCL2.h"
#include "ui/face/MakerWebAddress.h"

#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

namespace {

const QStringList expectedHelp = {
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

QStringList linesOf(const QTextEdit *box)
{
    return box->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void showsTheHelpTextFromTheTopWithOkFocused()
    {
        TOKRightDlg2 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        auto *box = dialog.findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
        QVERIFY(box);
        QCOMPARE(linesOf(box), expectedHelp);
        QVERIFY(box->verticalScrollBar()->isVisible());
        QVERIFY(box->verticalScrollBar()->maximum() > 0);
        QCOMPARE(box->verticalScrollBar()->value(), 0);
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QPushButton *>(QStringLiteral("OKBtn")));
    }

    // Also run with QT_SCALE_FACTOR=1.5 (see CMakeLists.txt).
    void everyLineOfTheHelpTextShowsOnOneLine()
    {
        TOKRightDlg2 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        auto *box = dialog.findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
        QTextDocument *text = box->document();
        QStringList wrapped;
        int shownLines = 0;
        for (QTextBlock line = text->begin(); line.isValid(); line = line.next()) {
            text->documentLayout()->blockBoundingRect(line); // lays it out
            shownLines += line.layout()->lineCount();
            if (line.layout()->lineCount() != 1)
                wrapped << line.text();
        }
        QCOMPARE(wrapped, QStringList());
        QCOMPARE(shownLines, expectedHelp.size());
        // Readable without scrolling sideways.
        QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    }

    void tabGoesFromOkToTheHelpBox()
    {
        TOKRightDlg2 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QTextEdit *>(QStringLiteral("RichEdit1")));
    }

    void typedTextIsGoneInTheNextShowing()
    {
        {
            TOKRightDlg2 first;
            first.show();
            auto *box = first.findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
            box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
            QTest::keyClicks(box, QStringLiteral("my own notes"));
            QVERIFY(box->toPlainText().contains(QStringLiteral("my own notes")));
        }

        TOKRightDlg2 second;
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        auto *box = second.findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
        QCOMPARE(linesOf(box), expectedHelp);
        QCOMPARE(box->verticalScrollBar()->value(), 0);
    }

    void okClosesWithAccepted()
    {
        TOKRightDlg2 dialog;
        bool okHadFocus = false;
        QTimer::singleShot(0, &dialog, [&okHadFocus] {
            QWidget *shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            auto *ok = shown->findChild<QPushButton *>(QStringLiteral("OKBtn"));
            okHadFocus = shown->focusWidget() == ok;
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(okHadFocus);
        QVERIFY(!dialog.isVisible());
    }

    void enterOnOkClosesWithAccepted()
    {
        TOKRightDlg2 dialog;
        QTimer::singleShot(0, &dialog, [] {
            QWidget *shown = QApplication::activeModalWidget();
            QVERIFY(shown && shown->focusWidget());
            QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    void isAFixedSizeDialogCentredOnTheScreen()
    {
        TOKRightDlg2 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Help"));
        QCOMPARE(dialog.size(), QSize(451, 289));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
        const QPoint offCentre =
            dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);
    }
};

QUILLET_UI_TEST_MAIN(TestHelp)
#include "tst_help.moc"
