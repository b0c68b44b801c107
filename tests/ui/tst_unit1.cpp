#include "Unit1.h"

#include <QtTest>

class TestUnit1 : public QObject
{
    Q_OBJECT

private slots:
    void showsTheProductNameInItsCaption()
    {
        TForm1 form;
        QVERIFY(form.windowTitle().startsWith(QStringLiteral("Quillet - ")));
    }
};

QTEST_MAIN(TestUnit1)
#include "tst_unit1.moc"
