#pragma once

#include <QMessageBox>

// Shows a message box as QMessageBox's static functions do (modal, the icon, the title, the
// buttons) and gives the button pressed; the text is shown as plain text, so that a file
// or host name that looks like markup (a folder named <b>x</b>) shows as it is.
QMessageBox::StandardButton
showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons = QMessageBox::Ok);
