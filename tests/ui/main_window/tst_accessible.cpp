// What a screen reader hears of each window, asked through Qt's accessibility interface as
// the reader asks, and where Tab takes the keyboard user.
#include "tests/core/held_threads.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/OKCANCL2.h"
#include "ui/dialogs/batchWiz.h"
#include "ui/main_window/Unit1.h"
#include "ui/widgets/ClickableLabel.h"

#include <QAccessible>
#include <QtTest>
#include <QtWidgets>

#include <functional>
#include <memory>

namespace {

QString accessibleText(QWidget *widget, QAccessible::Text which)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(which) : QString();
}

// The controls a user reaches: those that take the focus by Tab or a click, and the
// pictures and labels that answer a click.
QList<QWidget *> controls(QWidget &window)
{
    QList<QWidget *> found;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if ((widget->focusPolicy() & Qt::ClickFocus) || qobject_cast<ClickableLabel *>(widget))
            found << widget;
    }
    return found;
}

// The widgets that Tab visits from the one with the focus, once round.
QList<QWidget *> tabRound()
{
    QList<QWidget *> visited;
    for (int i = 0; i < 100; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || visited.contains(focus))
            break;
        visited << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return visited;
}

struct Window
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

const Window windows[] = {
    {"main window", [] { return std::make_unique<TForm1>(); }},
    {"About", [] { return std::make_unique<TAboutBox>(); }},
    {"Help", [] { return std::make_unique<TOKRightDlg2>(); }},
    {"Batch Wizard",
     [] {
         return std::make_unique<TForm2>(u"10.0.0.1"_s, u"10.0.0.3"_s,
                                         *parseAddressRange("10.0.0.1", "10.0.0.3"));
     }},
};

} // namespace

class TestAccessible : public QObject
{
    Q_OBJECT

private slots:
    void everyControlHasAName()
    {
        for (const Window &kind : windows) {
            const std::unique_ptr<QWidget> window = kind.make();
            QVERIFY(show(*window));
            for (QWidget *control : controls(*window))
                QVERIFY2(!accessibleText(control, QAccessible::Name).isEmpty(),
                         qPrintable(QLatin1String(kind.name) + u": "_s + control->objectName() +
                                    u" ("_s + QLatin1String(control->metaObject()->className()) +
                                    u") has no name"_s));
        }
    }

    void theMainWindowsRegionsSayWhatTheyAre()
    {
        TForm1 form;
        QVERIFY(show(form));
        const struct
        {
            const char *control;
            QString name;
        } named[] = {
            {"eSIP", u"Start IP"_s},
            {"eEIP", u"End IP"_s},
            {"ListView1", u"Results"_s},
            {"Memo1", u"Activity log"_s},
            {"Image1", u"Quillet Software banner"_s},
        };
        for (const auto &n : named) {
            QWidget *control = child<QWidget>(form, n.control);
            QCOMPARE(accessibleText(control, QAccessible::Name), n.name);
            QVERIFY2(!accessibleText(control, QAccessible::Description).isEmpty(), n.control);
        }
        // The visible labels are tied to the boxes they name.
        for (const auto &[box, label] :
             {std::pair{"eSIP", u"Start IP:"_s}, std::pair{"eEIP", u"End IP:"_s}}) {
            const auto labelledBy = QAccessible::queryAccessibleInterface(child<QWidget>(form, box))
                                        ->relations(QAccessible::Label);
            QCOMPARE(labelledBy.size(), 1);
            QCOMPARE(labelledBy.constFirst().first->text(QAccessible::Name), label);
        }
    }

    // The start button keeps its caption and says what it does; Stop tells its key.
    void theCommandsSayWhatTheyDo()
    {
        TForm1 form;
        QVERIFY(show(form));
        auto *start = child<QPushButton>(form, "bPing");
        QCOMPARE(start->text(), u"Quillet"_s);
        QCOMPARE(accessibleText(start, QAccessible::Name), u"Start sweep"_s);
        QVERIFY(accessibleText(start, QAccessible::Description).contains(u"Enter"_s));
        auto *stop = child<QPushButton>(form, "bStop");
        const auto *action = QAccessible::queryAccessibleInterface(stop)->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 QStringList{u"Esc"_s});
    }

    // When a sweep ends, or is stopped, the status line's accessible name takes its summary,
    // which assistive technology is told of (the event itself needs a platform with
    // accessibility, which the offscreen one is not), so that a screen-reader user hears it.
    void theStatusLineTellsTheEndOfASweep_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("through its range") << false;
        QTest::newRow("stopped") << true;
    }

    void theStatusLineTellsTheEndOfASweep()
    {
        QFETCH(bool, stop);
        HeldThreads sweeps;
        TForm1 form(nullptr, sweeps.starter());
        QVERIFY(show(form));
        auto *line = child<QLabel>(form, "SweepStatus");
        const auto told = [line] { return accessibleText(line, QAccessible::Name); };
        // Loopback only; without an ICMP socket the sweep ends at once, which is told too.
        typeRange(form, u"127.0.0.1"_s, u"127.0.0.2"_s);
        give(form, u"bPing"_s);
        QCOMPARE(sweeps.workers.size(), std::size_t{1});
        QCOMPARE(told(), u"Sweep status"_s); // nothing to tell while it runs
        if (stop) {
            give(form, u"bStop"_s);
            QVERIFY2(told().startsWith(u"Sweep status: Stopping: "_s), qPrintable(told()));
        }
        sweeps.workers.front()(); // the worker, on this thread
        QTRY_VERIFY(isEnabled(form, "bPing") && !line->text().startsWith(u"Stopping"_s));
        QTRY_COMPARE(told(), u"Sweep status: "_s + line->text());
        QVERIFY2(line->text().startsWith(stop ? u"Stopped after 0 of 2"_s : u"2 addresses in "_s) ||
                     line->text().startsWith(u"Could not sweep"_s),
                 qPrintable(line->text()));
        // Clear takes the summary away again.
        give(form, u"bClear"_s);
        QCOMPARE(told(), u"Sweep status"_s);
    }

    void tabReachesEveryControl()
    {
        for (const Window &kind : windows) {
            const std::unique_ptr<QWidget> window = kind.make();
            QVERIFY(show(*window));
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            QList<QWidget *> expected;
            for (QWidget *control : controls(*window))
                if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus))
                    expected << control;
            const QList<QWidget *> visited = tabRound();
            for (QWidget *control : expected)
                QVERIFY2(visited.contains(control),
                         qPrintable(QLatin1String(kind.name) + u": Tab never reaches "_s +
                                    control->objectName()));
            QVERIFY2(expected.size() >= 2, kind.name);
        }
    }
};

QUILLET_UI_TEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
