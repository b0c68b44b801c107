#include "Unit1.h"

#include "MakerWebAddress.h"

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quillet - ") + MakerWebAddress);
    resize(394, 478);
}
