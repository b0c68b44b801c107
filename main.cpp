#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TForm1 form;
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet 2.0"));
    form.show();
    return app.exec();
}
