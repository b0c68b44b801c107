#include "ui/MakerWebAddress.h"

#include <QDesktopServices>
#include <QUrl>

void OpenMakerWebAddress()
{
    QDesktopServices::openUrl(QUrl(MakerWebAddress));
}
