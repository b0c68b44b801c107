// Nothing cut off in the narrowest windows, the wizard kept from Esc, and input boxes that
// take what the program can use.
#include "core/range/address_range.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/dialogs/batchWiz.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Shrinks a window as far as it goes and lists the named controls of which anything is
// hidden.
QStringList cutOffAtLeastSize(QWidget &window, const QStringList &names)
{
    window.resize(1, 1);
    QCoreApplication::processEvents();
    QStringList cutOff;
    for (const QString &name : names) {
        auto *control = window.findChild<QWidget *>(name);
        if (!control || control->visibleRegion() != QRegion(control->rect()))
            cutOff << name;
    }
    return cutOff;
}

const AddressRange TenAddresses{{10, 0, 0, 1}, {10, 0, 0, 10}};

} // namespace

class TestComforts : public QObject
{
    Q_OBJECT

private slots:
    void theNarrowestMainWindowKeepsEveryCommandWhole()
    {
        TForm1 form;
        QVERIFY(show(form));
        QCOMPARE(cutOffAtLeastSize(form, {u"Label1"_s, u"Label2"_s, u"Label3"_s, u"eSIP"_s,
                                          u"eEIP"_s, u"bPing"_s, u"bStop"_s, u"bClear"_s,
                                          u"bPingHost"_s, u"bBatch"_s, u"bEXcsv"_s, u"bEXtxt"_s}),
                 QStringList());
    }

    void theNarrowestWizardKeepsItsBoxesAndSave()
    {
        TForm2 wizard(u"10.0.0.1"_s, u"10.0.0.10"_s, TenAddresses);
        QVERIFY(show(wizard));
        QCOMPARE(cutOffAtLeastSize(wizard, {u"Label1"_s, u"Label2"_s, u"Label3"_s, u"eCommand"_s,
                                            u"Edit2"_s, u"eSwitch"_s, u"bGo"_s, u"bSave"_s}),
                 QStringList());
        QVERIFY(child<QPlainTextEdit>(wizard, "Memo1")->viewport()->height() > 0);
    }

    void escDoesNothingInTheWizard()
    {
        TForm2 wizard(u"10.0.0.1"_s, u"10.0.0.10"_s, TenAddresses);
        QVERIFY(show(wizard));
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QTest::mouseClick(child<QPushButton>(wizard, "bGo"), Qt::LeftButton);
        auto *text = child<QPlainTextEdit>(wizard, "Memo1");
        const QString generated = text->toPlainText();
        QVERIFY(generated.contains(u"10.0.0.10"_s));
        // After each Esc the wizard is still open, with the text it generated.
        for (const char *name : {"Memo1", "eCommand", "bSave"}) {
            QTest::keyClick(child<QWidget>(wizard, name), Qt::Key_Escape);
            QVERIFY2(wizard.isVisible(), name);
            QCOMPARE(text->toPlainText(), generated);
        }
    }

    void inputBoxesTakeAtMost255Characters_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Edit Timeout") << u"Pingtimeout1"_s;
        QTest::newRow("Ping Host") << u"bPingHost"_s;
    }

    void inputBoxesTakeAtMost255Characters()
    {
        QFETCH(QString, command);
        TForm1 form;
        QVERIFY(show(form));
        DialogWatcher dialogs;
        int kept = -1;
        dialogs.answerNext([&kept](QDialog *dialog) {
            auto *entry = dialog->findChild<QLineEdit *>();
            entry->clear();
            QTest::keyClicks(entry, QString(300, u'7'));
            kept = int(entry->text().size());
            dialog->reject();
        });
        give(form, command);
        QCOMPARE(kept, 255);
    }
};

QUILLET_UI_TEST_MAIN(TestComforts)
#include "tst_comforts.moc"
