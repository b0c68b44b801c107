#pragma once

#include <QDialog>

class ClickableLabel;
class QFrame;
class QLabel;
class QPushButton;

// The About box: logo, product line, version, notice, the freeware disclaimer and a link to
// the maker's web site. The logo and the link open the web site and leave the box open.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

private slots:
    void hyperlinkClick();

private:
    QFrame *Panel1;
    ClickableLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Copyright;
    QLabel *Comments;
    ClickableLabel *hyperlink;
    QPushButton *OKButton;
};
