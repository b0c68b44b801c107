#pragma once

// Answers the dialogs that show up as a user would, and notes what they showed.

#include "tests/ui/typing.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Watches every dialog that shows while it lives. Each one is noted and then answered from
// inside its own event loop, once it is the modal window in front: by the next answer
// given, or else by its OK (a message box) or by closing it. A progress dialog is only
// noted: it goes away by itself, or the test cancels it.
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
            if (qobject_cast<QProgressDialog *>(dialog))
                return false;
            Answer answer = answers_.isEmpty() ? closeDialog : answers_.dequeue();
            QPointer<QDialog> shown(dialog);
            QMetaObject::invokeMethod(
                dialog,
                [shown, answer] {
                    if (shown && QApplication::activeModalWidget() != shown)
                        qWarning("answering %s, which is not the modal window in front",
                                 qPrintable(shown->windowTitle()));
                    if (shown)
                        answer(shown);
                },
                Qt::QueuedConnection);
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

// Clicks one button of a message box.
inline DialogWatcher::Answer press(QMessageBox::StandardButton button)
{
    return [button](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box || !box->button(button))
            qFatal("expected a message box with that button, got %s",
                   qPrintable(dialog->windowTitle()));
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    };
}

// Answers an input dialog: notes what it proposes, then types text over it and clicks OK,
// or clicks Cancel.
inline DialogWatcher::Answer enterText(const QString &text, bool ok, QString *proposal = nullptr,
                                       QString *prompt = nullptr)
{
    return [=](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        if (!input)
            qFatal("expected an input dialog, got %s", qPrintable(dialog->windowTitle()));
        auto *edit = input->findChild<QLineEdit *>();
        if (proposal)
            *proposal = edit->text();
        if (prompt)
            *prompt = input->labelText();
        if (ok)
            retype(edit, text);
        auto *buttons = input->findChild<QDialogButtonBox *>();
        QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    };
}

// What a save dialog showed: the file it proposed (in the folder it showed) and its filters.
struct SeenSave
{
    QString proposed;
    QStringList filters;
};

// Answers a save dialog: notes what it shows, types a file name (a bare name lands in the
// folder the dialog shows) and presses Enter; or, for an empty name, clicks Cancel.
inline DialogWatcher::Answer saveAs(const QString &name, SeenSave *seen = nullptr)
{
    return [=](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            qFatal("expected a save dialog, got %s", qPrintable(dialog->windowTitle()));
        auto *nameEdit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (seen)
            *seen =
                SeenSave{QDir(files->directory()).filePath(nameEdit->text()), files->nameFilters()};
        if (name.isEmpty()) {
            QTest::mouseClick(
                files->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                Qt::LeftButton);
            return;
        }
        nameEdit->setText(name);
        QTest::keyClick(nameEdit, Qt::Key_Return);
    };
}

// Answers a save dialog's question whether to replace a file that exists: Yes, or No, after
// which the save dialog is cancelled. Notes the question's text.
inline DialogWatcher::Answer replaceExisting(bool replace, QString *question = nullptr)
{
    return [=](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box || !box->button(QMessageBox::Yes) || !box->button(QMessageBox::No))
            qFatal("expected the question whether to replace a file, got %s",
                   qPrintable(dialog->windowTitle()));
        if (question)
            *question = box->text();
        QPointer<QWidget> saveDialog = box->parentWidget();
        QTest::mouseClick(box->button(replace ? QMessageBox::Yes : QMessageBox::No),
                          Qt::LeftButton);
        if (!replace)
            QMetaObject::invokeMethod(
                qApp,
                [saveDialog] {
                    if (auto *files = qobject_cast<QFileDialog *>(saveDialog))
                        QTest::mouseClick(files->findChild<QDialogButtonBox *>()->button(
                                              QDialogButtonBox::Cancel),
                                          Qt::LeftButton);
                },
                Qt::QueuedConnection);
    };
}
