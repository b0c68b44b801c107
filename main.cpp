#include "ui/Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application title, which error boxes carry as their caption. Set as the name
    // rather than the display name, which the platform would append to every caption.
    QApplication::setApplicationName(QStringLiteral("Quillet 2.0"));
    TForm1 form;
    form.show();
    return app.exec();
}
