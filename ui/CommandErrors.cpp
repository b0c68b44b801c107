#include "ui/CommandErrors.h"

#include "ui/PlainMessageBox.h"

#include <QGuiApplication>

void showCommandError(QWidget *window, const std::exception &error)
{
    showPlainMessage(window, QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                     QString::fromUtf8(error.what()));
}
