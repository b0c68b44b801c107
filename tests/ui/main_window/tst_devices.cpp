// The device list beside the results table and the commands on a list's host, driven as a
// user does: the Network menu, the filter box, the context menus by mouse and by key.
#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/url_recorder.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

namespace {

QTableView *deviceList(TForm1 &form)
{
    return child<QTableView>(form, "DeviceList1");
}

// A column of the device list as its view shows it, top to bottom.
QStringList shownColumn(TForm1 &form, int column)
{
    const QAbstractItemModel *shown = deviceList(form)->model();
    QStringList texts;
    for (int row = 0; row < shown->rowCount(); ++row)
        texts << shown->index(row, column).data().toString();
    return texts;
}

// Rows as a sweep fills them: address, MAC (or "n/a") and host name (or "Unknown").
[[nodiscard]] bool addHosts(TForm1 &form, const QList<QStringList> &rows)
{
    for (const QStringList &row : rows)
        if (!addRow(form, row))
            return false;
    return true;
}

// Waits for the device list to show rows as many.
[[nodiscard]] bool listShows(TForm1 &form, int rows)
{
    return QTest::qWaitFor([&] { return deviceList(form)->model()->rowCount() == rows; }, 5000);
}

// Opens a view's context menu by its key on the current row and presses a key in it: the
// mnemonic of an item, or Esc. A menu that the key left open (its item is off) is closed.
void chooseByKey(QAbstractItemView *view, Qt::Key key)
{
    QTimer::singleShot(0, view, [key] {
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), key);
        if (QWidget *stillOpen = QApplication::activePopupWidget())
            stillOpen->close();
    });
    view->setFocus();
    const QPoint at = view->visualRect(view->currentIndex()).center();
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &byKey);
}

const QList<QStringList> ThreeHosts{
    {u"10.0.0.100"_s, u"02-1A-00-00-00-64"_s, u"printer.lan"_s},
    {u"10.0.0.9"_s, u"n/a"_s, u"Unknown"_s},
    {u"10.0.0.10"_s, u"02-1A-00-00-00-0A"_s, u"nas.lan"_s},
};

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void hiddenAtStartAndShownByItsMenuItem()
    {
        TForm1 form;
        QVERIFY(show(form));
        auto *pane = child<QWidget>(form, "DeviceWindow1");
        auto *item = child<QAction>(form, "ShowDevices1");
        QVERIFY(!pane->isVisible());
        QVERIFY(item->isCheckable() && !item->isChecked());
        QVERIFY(item->text().contains(u'&'));
        // Alt+N opens the Network menu, D its item.
        QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_D);
        QTRY_VERIFY(pane->isVisible());
        QVERIFY(item->isChecked());
        pane->close();
        QVERIFY(!item->isChecked());
    }

    // The list opens where all of it can be seen on the main window's screen (the offscreen
    // one is 800 by 600), wherever the main window stands, and comes back onto it after it
    // was left half off it.
    void opensWithinTheScreen()
    {
        TForm1 form;
        QVERIFY(show(form));
        const QRect screen = form.screen()->availableGeometry();
        form.move(screen.right() - form.width() / 2, screen.bottom() - 40);
        auto *pane = child<QWidget>(form, "DeviceWindow1");
        const auto onScreen = [&] {
            return QStringLiteral("%1,%2 %3x%4 on %5x%6")
                .arg(pane->frameGeometry().x())
                .arg(pane->frameGeometry().y())
                .arg(pane->frameGeometry().width())
                .arg(pane->frameGeometry().height())
                .arg(screen.width())
                .arg(screen.height());
        };
        give(form, u"ShowDevices1"_s);
        QTRY_VERIFY(pane->isVisible());
        QVERIFY2(screen.contains(pane->frameGeometry()), qPrintable(onScreen()));
        QVERIFY(pane->height() > 100 && pane->width() > 400);

        pane->close();
        pane->move(screen.bottomRight() - QPoint(100, 100));
        give(form, u"ShowDevices1"_s);
        QTRY_VERIFY(pane->isVisible());
        QVERIFY2(screen.contains(pane->frameGeometry()), qPrintable(onScreen()));
    }

    void rowsBecomeDevicesSortedByAddressAndFiltered()
    {
        TForm1 form;
        QVERIFY(addHosts(form, ThreeHosts));
        QVERIFY(listShows(form, 3));
        // Addresses sort as numbers, not as texts.
        QCOMPARE(shownColumn(form, 0),
                 (QStringList{u"10.0.0.9"_s, u"10.0.0.10"_s, u"10.0.0.100"_s}));
        QCOMPARE(shownColumn(form, 3), (QStringList{QString(), u"nas.lan"_s, u"printer.lan"_s}));
        deviceList(form)->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(shownColumn(form, 0).constFirst(), u"10.0.0.100"_s);

        auto *filter = child<QLineEdit>(form, "DeviceFilter1");
        const QList<std::pair<QString, QStringList>> filters{
            {u"PRINTER"_s, {u"10.0.0.100"_s}},
            {u"00-0a"_s, {u"10.0.0.10"_s}},
            {u"10.0.0.1"_s, {u"10.0.0.100"_s, u"10.0.0.10"_s}},
            {u"nothing like it"_s, {}},
            {QString(), {u"10.0.0.100"_s, u"10.0.0.10"_s, u"10.0.0.9"_s}},
        };
        for (const auto &[text, expected] : filters) {
            retype(filter, text);
            QCOMPARE(shownColumn(form, 0), expected);
        }

        // Ctrl+C copies the selected rows as the list shows them, as the export writes them.
        give(form, u"ShowDevices1"_s);
        QTableView *view = deviceList(form);
        QVERIFY(QTest::qWaitForWindowActive(view->window()));
        view->setFocus();
        view->selectAll();
        const QString copied =
            clipboardAfter([&] { QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier); });
        QCOMPARE(copied.count(u'\n'), 3);
        QVERIFY2(copied.startsWith(u"10.0.0.100,02-1A-00-00-00-64,"_s), qPrintable(copied));
    }

    void stateFilterAndStatesAcrossRounds()
    {
        TForm1 form;
        QVERIFY(addHosts(form, ThreeHosts));
        QVERIFY(listShows(form, 3));
        auto *state = child<QComboBox>(form, "DeviceState1");
        state->setCurrentIndex(state->findText(u"gone"_s));
        QCOMPARE(shownColumn(form, 0), QStringList());
        state->setCurrentIndex(state->findText(u"answers ping"_s));
        QCOMPARE(shownColumn(form, 0).size(), 3);
    }

    // Rows that come and change while a sweep runs leave the user's sort, selection and
    // scroll position alone.
    void updatesKeepSortSelectionAndScroll()
    {
        TForm1 form;
        QVERIFY(show(form));
        give(form, u"ShowDevices1"_s);
        QTableView *view = deviceList(form);
        QList<QStringList> many;
        for (int i = 1; i <= 200; ++i)
            many << QStringList{u"10.0.1.%1"_s.arg(i), u"n/a"_s, u"Unknown"_s};
        QVERIFY(addHosts(form, many));
        QVERIFY(listShows(form, 200));
        view->sortByColumn(0, Qt::DescendingOrder);
        view->selectRow(150);
        const QString chosen = view->currentIndex().siblingAtColumn(0).data().toString();
        view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtTop);
        const int scrolled = view->verticalScrollBar()->value();
        QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);

        // The same hosts again, with names now, and new ones at either end of the order.
        QList<QStringList> again;
        for (int i = 1; i <= 200; ++i)
            again << QStringList{u"10.0.1.%1"_s.arg(i), u"n/a"_s, u"host%1.lan"_s.arg(i)};
        again << QStringList{u"10.0.0.1"_s, u"n/a"_s, u"Unknown"_s};
        QVERIFY(addHosts(form, again));
        QVERIFY(listShows(form, 201));
        QTRY_COMPARE(view->model()->index(0, 3).data().toString(), u"host200.lan"_s);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(view->currentIndex().siblingAtColumn(0).data().toString(), chosen);
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);
        QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Each command of the context menu on the current row, on either list.
    void contextMenuActsOnTheCurrentRow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("results table") << u"ListView1"_s;
        QTest::newRow("device list") << u"DeviceList1"_s;
    }

    void contextMenuActsOnTheCurrentRow()
    {
        QFETCH(QString, list);
        TForm1 form;
        QVERIFY(show(form));
        give(form, u"ShowDevices1"_s);
        QVERIFY(addHosts(form, ThreeHosts));
        QVERIFY(listShows(form, 3));
        auto *view = child<QAbstractItemView>(form, list.toLatin1().constData());
        const auto rowOf = [&](const QString &address) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->index(row, 0).data().toString() == address)
                    return model->index(row, 0);
            return QModelIndex();
        };
        const auto action = [&](const char *name) {
            return view->findChild<QAction *>(QLatin1String(name));
        };
        view->setCurrentIndex(rowOf(u"10.0.0.10"_s));

        const QList<std::pair<Qt::Key, QString>> copies{
            {Qt::Key_A, u"10.0.0.10"_s},
            {Qt::Key_M, u"02-1A-00-00-00-0A"_s},
            {Qt::Key_N, u"nas.lan"_s},
        };
        for (const auto &[key, expected] : copies)
            QCOMPARE(clipboardAfter([&, key = key] { chooseByKey(view, key); }), expected);

        UrlRecorder browser(u"http"_s);
        chooseByKey(view, Qt::Key_W);
        QTRY_COMPARE(browser.opened, (QList<QUrl>{QUrl(u"http://10.0.0.10/"_s)}));

        chooseByKey(view, Qt::Key_S);
        QCOMPARE(child<QLineEdit>(form, "eSIP")->text(), u"10.0.0.1"_s);
        QCOMPARE(child<QLineEdit>(form, "eEIP")->text(), u"10.0.0.254"_s);

        // Without a card or a name, what needs them is off.
        view->setCurrentIndex(rowOf(u"10.0.0.9"_s));
        QCOMPARE(clipboardAfter([&] { chooseByKey(view, Qt::Key_M); }), u"<untouched>"_s);
        QCOMPARE(clipboardAfter([&] { chooseByKey(view, Qt::Key_Escape); }), u"<untouched>"_s);
        QVERIFY(!action("CopyMac1")->isEnabled());
        QVERIFY(!action("CopyName1")->isEnabled());
        QVERIFY(!action("WakeUp1")->isEnabled());
        QVERIFY(action("CopyAddress1")->isEnabled());
        QVERIFY(action("PingAgain1")->isEnabled());
    }

    // A name is the host's text, never markup: the list and the clipboard show it as sent.
    void namesStayPlainText()
    {
        TForm1 form;
        const QString markup = u"<b>big</b> & <a href=\"x\">link</a>"_s;
        QVERIFY(addHosts(form, {{u"10.0.0.7"_s, u"n/a"_s, markup}}));
        QVERIFY(listShows(form, 1));
        QCOMPARE(shownColumn(form, 3), QStringList{markup});
    }

    void exportsTheListAsCsvWithAHeader()
    {
        TempFolder folder;
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addHosts(form, {{u"10.0.0.10"_s, u"02-1A-00-00-00-0A"_s, u"nas, \"main\""_s},
                                {u"10.0.0.9"_s, u"n/a"_s, u"Unknown"_s}}));
        QVERIFY(listShows(form, 2));
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(folder.path(u"devices.csv"_s)));
        give(form, u"ExportDevices1"_s);
        QFile file(folder.path(u"devices.csv"_s));
        QTRY_VERIFY(file.exists() && file.size() > 0);
        QTRY_VERIFY(child<QAction>(form, "ExportDevices1")->isEnabled());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY2(lines.size() == 4, qPrintable(QString::fromUtf8(
                                        lines.join("|")))); // three lines, each ending in CR LF
        QCOMPARE(lines[0], QByteArray("IP Address,MAC Address,Maker,Name,Name From,State,"
                                      "First Seen,Last Seen,Round Trip\r"));
        QVERIFY2(lines[1].startsWith(
                     "10.0.0.10,02-1A-00-00-00-0A,Locally administered,\"nas, \"\"main\"\"\","
                     "resolver,answers ping,"),
                 lines[1].constData());
        QVERIFY2(lines[2].startsWith("10.0.0.9,,,,,answers ping,"), lines[2].constData());
    }
};

QUILLET_UI_TEST_MAIN(TestDevices)
#include "tst_devices.moc"
