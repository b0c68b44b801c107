#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TForm1 form;
    // Shown first: the platform appends the application's display name to the caption of
    // every window it makes after the name is set, and this caption must read as it is.
    form.show();
    // The application title, which error boxes carry as their caption.
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet 2.0"));
    return app.exec();
}
