// The results table as a user handles it: selecting and copying rows, and reading a cell
// that is cut off. The rows are put in as replies fill them; no echo is sent.
#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/tooltips.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"
#include "ui/results/MakerNames.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/TableCopy.h"

#include <QtTest>
#include <QtWidgets>

namespace {

const QStringList Rows{u"198.18.0.1,02-1A-00-00-00-01,client.lab.test"_s,
                       u"198.18.0.2,02-1A-2B-3C-4D-5E,echo-host.lab.test"_s,
                       u"198.18.0.5,02-1A-00-00-00-05,Unknown"_s};

[[nodiscard]] bool addRows(TForm1 &form)
{
    for (const QString &row : Rows) {
        if (!addRow(form, row.split(u',')))
            return false;
    }
    return true;
}

// The rows as the results file has them; \n ends each line.
QString rowsText()
{
    return Rows.join(u'\n') + u'\n';
}

} // namespace

class TestTable : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheSelectedRowsAsTheResultsFileHasThem()
    {
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRows(form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QAbstractItemView *table = child<QAbstractItemView>(form, "ListView1");
        table->setFocus();
        const QStringList rows = rowsText().split(u'\n', Qt::SkipEmptyParts);

        const auto rowCentre = [table](int row) {
            return table->visualRect(table->model()->index(row, 0)).center();
        };
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rowCentre(row));
        };
        const auto ctrlC = [table] { QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier); };

        QCOMPARE(clipboardAfter([&] {
                     QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
                     ctrlC();
                 }),
                 rowsText());
        // Picked out of order with Ctrl, the rows still come in table order.
        QCOMPARE(clipboardAfter([&] {
                     click(2, Qt::NoModifier);
                     click(0, Qt::ControlModifier);
                     ctrlC();
                 }),
                 rows[0] + u'\n' + rows[2] + u'\n');
        QCOMPARE(clipboardAfter([&] {
                     click(1, Qt::NoModifier);
                     click(2, Qt::ShiftModifier);
                     ctrlC();
                 }),
                 rows[1] + u'\n' + rows[2] + u'\n');
        // The context menu's item does the same.
        QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
        const QList<QAction *> menu = table->actions();
        // Copy first, then the commands on the current row's host.
        QStringList items;
        for (const QAction *item : menu)
            items << (item->isSeparator() ? u"-"_s : item->objectName());
        QCOMPARE(items, (QStringList{u"CopyRows"_s, u"-"_s, u"PingAgain1"_s, u"CopyAddress1"_s,
                                     u"CopyMac1"_s, u"CopyName1"_s, u"OpenInBrowser1"_s,
                                     u"WakeUp1"_s, u"SweepItsNetwork1"_s}));
        QCOMPARE(menu.first()->text(), u"Copy"_s);
        QCOMPARE(clipboardAfter([&] {
                     click(0, Qt::NoModifier);
                     menu.first()->trigger();
                 }),
                 rows[0] + u'\n');
        // Still no sorting by a click on a header.
        auto *header = child<QTableView>(form, "ListView1")->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(clipboardAfter([&] {
                     QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
                     ctrlC();
                 }),
                 rowsText());
    }

    void aCellTooNarrowForItsTextShowsItAsATooltip()
    {
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRows(form));
        auto *table = child<QTableView>(form, "ListView1");
        const QModelIndex name = table->model()->index(1, 2); // echo-host.lab.test
        const auto tipAt = [table](const QModelIndex &cell) { return ::tipAt(table, cell); };
        QCOMPARE(tipAt(name), QString()); // wide enough: no tip
        table->horizontalHeader()->resizeSection(2, 40);
        QCOMPARE(tipAt(name), u"echo-host.lab.test"_s);
    }

    // The MAC cell's tooltip names the card's maker from Debian's registries, read once the
    // table has rows; a locally set address says so. The rows' texts stay as they were.
    void theMacCellNamesTheMaker()
    {
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"198.18.0.7"_s, u"00-00-0C-12-34-56"_s, u"Unknown"_s}));
        QVERIFY(addRows(form));
        auto *table = child<QTableView>(form, "ListView1");
        const QModelIndex cisco = table->model()->index(0, 1);
        QTRY_VERIFY(!cisco.data(Qt::ToolTipRole).toString().isEmpty()); // the registries are in
        // Cells of other columns keep their own tips: none while they fit.
        QCOMPARE(tipAt(table, table->model()->index(0, 0)), QString());
        QCOMPARE(tipAt(table, table->model()->index(0, 2)), QString());
        QCOMPARE(tipAt(table, cisco), u"Made by Cisco Systems, Inc"_s);
        QCOMPARE(tipAt(table, table->model()->index(1, 1)), u"Locally administered address"_s);
        table->selectAll();
        QCOMPARE(selectedRowsText(*table),
                 u"198.18.0.7,00-00-0C-12-34-56,Unknown\n"_s + rowsText());
    }

    // Small registries: the longest block names the maker; a missing folder or an address no
    // block holds gives no tooltip, and "n/a" none either.
    void makersComeFromTheRegistriesOrNowhere()
    {
        for (const bool present : {true, false}) {
            ResultsModel model({u"IP Address"_s, u"MAC Address"_s, u"Hostname"_s});
            MakerNames makers(present ? QUILLET_MAKER_FIXTURES : QUILLET_MAKER_FIXTURES "/none");
            model.setMakerNames(&makers);
            QSignalSpy ready(&makers, &MakerNames::becameReady);
            model.appendRows({{u"198.18.0.1"_s, u"70-B3-D5-F2-F0-01"_s, u"a"_s},
                              {u"198.18.0.2"_s, u"70-B3-D5-1F-00-01"_s, u"b"_s},
                              {u"198.18.0.3"_s, u"00-00-5E-00-53-01"_s, u"c"_s},
                              {u"198.18.0.4"_s, u"n/a"_s, u"d"_s}});
            QTRY_COMPARE(ready.size(), 1);
            const auto tip = [&](int row) {
                return model.index(row, ResultsModel::MacColumn).data(Qt::ToolTipRole).toString();
            };
            QCOMPARE(tip(0), present ? u"Made by TELEPLATFORMS"_s : QString());
            QCOMPARE(tip(1), present ? u"Made by Twenty-Eight Bits Ltd"_s : QString());
            QCOMPARE(tip(2), QString());
            QCOMPARE(tip(3), QString());
        }
    }

    // A registry is outside text: a name with markup reads as written in the tooltip the
    // table shows, and a name of a megabyte is cut to what a tooltip can show.
    void aMakersNameIsShownAsPlainTextAndCut()
    {
        TempFolder registries;
        QVERIFY(registries.isValid());
        registries.write(u"oui.csv"_s, "MA-L,001A2B,<b>Bold</b> &amp; Co,Somewhere\n"
                                       "MA-L,001A2C,\"" +
                                           QByteArray(1'000'000, 'x') + "\",Somewhere\n");
        ResultsModel model({u"IP Address"_s, u"MAC Address"_s, u"Hostname"_s});
        MakerNames makers(registries.path().toStdString());
        model.setMakerNames(&makers);
        QSignalSpy ready(&makers, &MakerNames::becameReady);
        model.appendRows({{u"198.18.0.1"_s, u"00-1A-2B-00-00-01"_s, u"a"_s},
                          {u"198.18.0.2"_s, u"00-1A-2C-00-00-01"_s, u"b"_s}});
        QTRY_COMPARE(ready.size(), 1);
        QTableView table;
        table.setModel(&model);
        addCopyAndTips(&table);
        table.resizeColumnsToContents(); // no cell cut off: the tips are the makers' alone
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const auto shown = [&](int row) {
            return readAsShown(tipAt(&table, model.index(row, ResultsModel::MacColumn)));
        };
        // What a screen reader reads of the cell is the same plain text.
        QCOMPARE(model.index(0, ResultsModel::MacColumn).data(Qt::AccessibleDescriptionRole),
                 u"Made by <b>Bold</b> &amp; Co"_s);
        QCOMPARE(shown(0), u"Made by <b>Bold</b> &amp; Co"_s);
        QVERIFY(shown(1).startsWith(u"Made by xxx"_s));
        QVERIFY2(shown(1).size() < 400, qPrintable(QString::number(shown(1).size())));
    }
};

QUILLET_UI_TEST_MAIN(TestTable)
#include "tst_table.moc"
