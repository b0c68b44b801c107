#include "ui/dialogs/About.h"

#include "ui/face/Artwork.h"
#include "ui/face/MakerWebAddress.h"
#include "ui/widgets/ClickableLabel.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      Panel1(new QFrame(this)), ProgramIcon(new ClickableLabel(Panel1)),
      ProductName(new QLabel(Panel1)), Version(new QLabel(Panel1)), Copyright(new QLabel(Panel1)),
      Comments(new QLabel(Panel1)), hyperlink(new ClickableLabel(Panel1)),
      OKButton(new QPushButton(tr("OK"), this))
{
    setWindowTitle(tr("About"));
    setFixedSize(353, 304);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // White paper with black print, whatever the desktop's colours.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 337, 257);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(40, 9, 275, 96);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(productLogo());
    ProgramIcon->setToolTip(MakerWebAddress);
    ProgramIcon->setAccessibleName(tr("Quillet logo"));
    ProgramIcon->setAccessibleDescription(tr("Opens the maker's web site"));
    connect(ProgramIcon, &ClickableLabel::clicked, this, &TAboutBox::hyperlinkClick);

    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setText(tr("Quillet - a freeware ping utility from Quillet Software"));
    ProductName->move(8, 111);
    ProductName->adjustSize();

    Version->setObjectName(QStringLiteral("Version"));
    Version->setText(tr("Version 2.0"));
    Version->move(8, 130);
    Version->adjustSize();

    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setText(tr("Copyright \u00a9 2026 Quillet Software"));
    Copyright->move(8, 149);
    Copyright->adjustSize();

    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setText(tr("Quillet is freeware. Quillet Software is not liable for anything its "
                         "use may cause. Please report problems and illegal providers to:"));
    Comments->setWordWrap(true);
    Comments->setGeometry(8, 184, 299, Comments->heightForWidth(299));

    hyperlink->setObjectName(QStringLiteral("hyperlink"));
    hyperlink->setText(MakerWebAddress);
    hyperlink->setToolTip(MakerWebAddress);
    hyperlink->setAccessibleDescription(tr("Opens the maker's web site"));
    QFont linkFont = hyperlink->font();
    linkFont.setUnderline(true);
    hyperlink->setFont(linkFont);
    QPalette blue = hyperlink->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    hyperlink->setPalette(blue);
    hyperlink->adjustSize();
    // The link's place is 208 in from the left; a longer address is moved left so that it
    // ends as far inside the panel's right edge as the other labels start from its left.
    hyperlink->move(qMin(208, Panel1->width() - 8 - hyperlink->width()), 229);
    connect(hyperlink, &ClickableLabel::clicked, this, &TAboutBox::hyperlinkClick);

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(143, 271, 75, 25);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::hyperlinkClick()
{
    openMakerWebAddress();
}
