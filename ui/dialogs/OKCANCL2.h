#pragma once

#include <QDialog>

class QFrame;
class QPushButton;
class QTextEdit;

// The Help dialog: the help text in an editable box beside an OK button. Each showing is a
// fresh instance, so whatever the user typed into the box is gone the next time.
class TOKRightDlg2 : public QDialog
{
    Q_OBJECT

public:
    explicit TOKRightDlg2(QWidget *parent = nullptr);

private:
    QPushButton *OKBtn;
    QFrame *Bevel1;
    QTextEdit *RichEdit1;
};
