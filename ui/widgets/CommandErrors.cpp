#include "ui/widgets/CommandErrors.h"

#include "ui/widgets/PlainMessageBox.h"

#include <QGuiApplication>

void showCommandError(QWidget *window, const std::exception &error)
{
    showPlainMessage(window, QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                     QString::fromUtf8(error.what()));
}
