#pragma once

// Drives the real windows as a user would: finds controls by name, types, clicks, and
// reads what the log and the results table show.

#include "tests/ui/dialog_watcher.h"
#include "tests/ui/typing.h"
#include "ui/main_window/Unit1.h"
#include "ui/widgets/ElidedLabel.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

using namespace Qt::StringLiterals;

template <typename T> T *child(const QObject &form, const char *name)
{
    T *found = form.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// Shows a window and waits until it is on the screen; false when it never got there.
[[nodiscard]] inline bool show(QWidget &form)
{
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// What the clipboard holds after the keys; "<untouched>" when they put nothing there.
inline QString clipboardAfter(const std::function<void()> &keys)
{
    QGuiApplication::clipboard()->setText(u"<untouched>"_s);
    keys();
    return QGuiApplication::clipboard()->text();
}

// Triggers a command by its button (clicked) or its menu item (triggered).
inline void give(TForm1 &form, const QString &command)
{
    const QByteArray name = command.toLatin1();
    if (auto *button = form.findChild<QPushButton *>(command))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        child<QAction>(form, name.constData())->trigger();
}

// Types over what the two address boxes hold.
inline void typeRange(TForm1 &form, const QString &start, const QString &end)
{
    retype(child<QLineEdit>(form, "eSIP"), start);
    retype(child<QLineEdit>(form, "eEIP"), end);
}

inline bool isEnabled(TForm1 &form, const char *name)
{
    if (auto *menu = form.findChild<QMenu *>(QLatin1String(name)))
        return menu->menuAction()->isEnabled();
    return child<QWidget>(form, name)->isEnabled();
}

// Idle: "Stop" off; the range button, "Ping Host" and the Options menu on.
inline bool isIdle(TForm1 &form)
{
    return !isEnabled(form, "bStop") && isEnabled(form, "bPing") && isEnabled(form, "bPingHost") &&
           isEnabled(form, "Options1");
}

// Sweeping: the reverse of idle.
inline bool isSweeping(TForm1 &form)
{
    return isEnabled(form, "bStop") && !isEnabled(form, "bPing") && !isEnabled(form, "bPingHost") &&
           !isEnabled(form, "Options1");
}

// Types the range and gives the range button.
inline void startSweep(TForm1 &form, const QString &start, const QString &end)
{
    typeRange(form, start, end);
    give(form, u"bPing"_s);
}

// Sweeps the range and waits for its end: false when the window did not turn to sweeping at
// once or did not return to idle in time.
[[nodiscard]] inline bool sweepAndWait(TForm1 &form, const QString &start, const QString &end,
                                       int timeoutMs = 20'000)
{
    startSweep(form, start, end);
    return isSweeping(form) && QTest::qWaitFor([&] { return isIdle(form); }, timeoutMs);
}

// The minutes ("14:05") the clock showed from one reading to a later one: a time of day
// that the window stamped in between is one of them, also where the work crossed a minute's
// end (or midnight).
inline QStringList minutesSpanned(const QTime &from, const QTime &to)
{
    QStringList minutes;
    const QTime last(to.hour(), to.minute());
    QTime minute(from.hour(), from.minute());
    for (int step = 0; step < 24 * 60; ++step, minute = minute.addSecs(60)) {
        minutes << minute.toString(u"HH:mm"_s);
        if (minute == last)
            break;
    }
    return minutes;
}

// The sweep's status line in the status bar.
inline ElidedLabel *statusLabel(TForm1 &form)
{
    return child<ElidedLabel>(form, "SweepStatus");
}

// Gives "Ping Host" and waits until its echo has ended: the window is idle again, and any
// error box it brought has been answered. False when it did not end in time.
[[nodiscard]] inline bool pingHost(TForm1 &form, int timeoutMs = 10'000)
{
    give(form, u"bPingHost"_s);
    return QTest::qWaitFor([&] { return isEnabled(form, "bPingHost"); }, timeoutMs);
}

// What Edit Timeout proposes; the dialog is cancelled.
inline QString proposedTimeout(TForm1 &form)
{
    DialogWatcher dialogs;
    QString proposal;
    dialogs.answerNext(enterText({}, false, &proposal));
    child<QAction>(form, "Pingtimeout1")->trigger();
    return proposal;
}

// Sets the time-out through Edit Timeout.
inline void enterTimeout(TForm1 &form, int milliseconds)
{
    DialogWatcher dialogs;
    dialogs.answerNext(enterText(QString::number(milliseconds), true));
    child<QAction>(form, "Pingtimeout1")->trigger();
}

// A log, line by line.
inline QStringList logLines(const QPlainTextEdit &log)
{
    const QString text = log.toPlainText();
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

inline QStringList logLines(TForm1 &form)
{
    return logLines(*child<QPlainTextEdit>(form, "Memo1"));
}

// Each row of a results table as "address|mac|name", as its view shows them.
inline QStringList tableRows(const QAbstractItemModel &table)
{
    QStringList rows;
    for (int i = 0; i < table.rowCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column)
            cells << table.index(i, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

inline QStringList tableRows(TForm1 &form)
{
    return tableRows(*child<QAbstractItemView>(form, "ListView1")->model());
}

// Each row's host name with its tooltip, "name (tooltip)", as the view shows them.
inline QStringList namesWithTips(const QAbstractItemModel &table)
{
    QStringList names;
    for (int i = 0; i < table.rowCount(); ++i) {
        const QModelIndex name = table.index(i, table.columnCount() - 1);
        names << name.data().toString() + u" ("_s + name.data(Qt::ToolTipRole).toString() + u')';
    }
    return names;
}

inline QStringList namesWithTips(TForm1 &form)
{
    return namesWithTips(*child<QAbstractItemView>(form, "ListView1")->model());
}

// Puts a row into the results table as if a reply had filled it; missing cells stay empty.
// False when the table did not take it.
[[nodiscard]] inline bool addRow(TForm1 &form, const QStringList &cells)
{
    QAbstractItemModel *table = child<QAbstractItemView>(form, "ListView1")->model();
    const int row = table->rowCount();
    if (!table->insertRow(row))
        return false;
    for (int column = 0; column < cells.size(); ++column) {
        if (!table->setData(table->index(row, column), cells[column]))
            return false;
    }
    return true;
}
