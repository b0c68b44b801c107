#pragma once

// Text entry as a user does it: key by key, into the widget that has the keys.

#include <QLineEdit>
#include <QtTest>

// Any text, one key event per character (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces what a one-line box holds: Ctrl+A, Delete, then the text.
inline void retype(QLineEdit *box, const QString &text)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}
