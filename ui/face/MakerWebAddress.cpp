#include "ui/face/MakerWebAddress.h"

#include <QDesktopServices>
#include <QUrl>

void openMakerWebAddress()
{
    QDesktopServices::openUrl(QUrl(MakerWebAddress));
}
