#pragma once

// Drives the real windows as a user would: finds controls by name, types, clicks, and
// answers the dialogs that show up.

#include "ui/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

using namespace Qt::StringLiterals;

template <typename T> T *child(const QObject &form, const char *name)
{
    T *found = form.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the main window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

inline void show(QWidget &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Watches every dialog that shows while it lives. Each one is noted and then answered from
// inside its own event loop: by the next answer given, or else by its OK (a message box)
// or by closing it.
class DialogWatcher : public QObject
{
public:
    using Answer = std::function<void(QDialog *)>;

    DialogWatcher() { qApp->installEventFilter(this); }

    void answerNext(Answer answer) { answers_.enqueue(std::move(answer)); }

    QStringList titles;   // of every dialog, in the order shown
    QList<SeenBox> boxes; // the message boxes among them

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = watched->isWidgetType() ? qobject_cast<QDialog *>(watched) : nullptr;
        if (dialog && event->type() == QEvent::Show) {
            titles << dialog->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                boxes << SeenBox{box->windowTitle(), box->text(), box->icon(),
                                 box->standardButtons()};
            Answer answer = answers_.isEmpty() ? closeDialog : answers_.dequeue();
            QMetaObject::invokeMethod(
                dialog, [dialog, answer] { answer(dialog); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void closeDialog(QDialog *dialog)
    {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (box && box->button(QMessageBox::Ok))
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        else
            dialog->reject();
    }

    QQueue<Answer> answers_;
};

// Answers an input dialog: notes what it proposes, then enters text and clicks OK, or
// clicks Cancel.
inline DialogWatcher::Answer enterText(const QString &text, bool ok, QString *proposal = nullptr,
                                       QString *prompt = nullptr)
{
    return [=](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        if (!input) {
            dialog->reject();
            return;
        }
        auto *edit = input->findChild<QLineEdit *>();
        if (proposal)
            *proposal = edit->text();
        if (prompt)
            *prompt = input->labelText();
        if (ok)
            edit->setText(text);
        auto *buttons = input->findChild<QDialogButtonBox *>();
        QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    };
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

// Triggers a command by its button (clicked) or its menu item (triggered).
inline void give(TForm1 &form, const QString &command)
{
    const QByteArray name = command.toLatin1();
    if (auto *button = form.findChild<QPushButton *>(command))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        child<QAction>(form, name.constData())->trigger();
}

inline void typeRange(TForm1 &form, const QString &start, const QString &end)
{
    QTest::keyClicks(child<QLineEdit>(form, "eSIP"), start);
    QTest::keyClicks(child<QLineEdit>(form, "eEIP"), end);
}

inline bool isEnabled(TForm1 &form, const char *name)
{
    if (auto *menu = form.findChild<QMenu *>(QLatin1String(name)))
        return menu->menuAction()->isEnabled();
    return child<QWidget>(form, name)->isEnabled();
}

// The activity log, line by line.
inline QStringList logLines(TForm1 &form)
{
    const QString text = child<QPlainTextEdit>(form, "Memo1")->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

// Each row of the results table as "address|mac|name", as its view shows them.
inline QStringList tableRows(TForm1 &form)
{
    QStringList rows;
    const QAbstractItemModel *table = child<QTreeView>(form, "ListView1")->model();
    for (int i = 0; i < table->rowCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->index(i, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Adds a row with these cells at the end of the results table, as a reply would.
inline void addTableRow(TForm1 &form, const QStringList &cells)
{
    QAbstractItemModel *table = child<QTreeView>(form, "ListView1")->model();
    const int row = table->rowCount();
    QVERIFY(table->insertRow(row));
    for (int column = 0; column < cells.size(); ++column)
        QVERIFY(table->setData(table->index(row, column), cells[column]));
}
