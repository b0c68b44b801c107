#include "core/output/write_signals.h"
#include "ui/face/Artwork.h"
#include "ui/face/Identity.h"
#include "ui/main_window/ProgramEnd.h"
#include "ui/main_window/Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A pipe whose reader has gone, the file-size limit or a name server that hangs up
    // ends a command with an error box, never the program.
    quietWriteSignals();
    QApplication app(argc, argv);
    // The application title, which error boxes carry as their caption. Set as the name
    // rather than the display name, which the platform would append to every caption.
    QApplication::setApplicationName(QStringLiteral("Quillet 2.0"));
    // The installed desktop file's name, by which task bars find the program's name and icon.
    QApplication::setDesktopFileName(QStringLiteral(QUILLET_APP_ID));
    QApplication::setWindowIcon(applicationIcon());
    TForm1 form;
    closeOnTerminationSignals(form);
    form.show();
    endProcess(app.exec());
}
