#include "ui/CommandErrors.h"

#include <QGuiApplication>
#include <QMessageBox>

void showCommandError(QWidget *window, const std::exception &error)
{
    QMessageBox::critical(window, QGuiApplication::applicationDisplayName(),
                          QString::fromUtf8(error.what()));
}
