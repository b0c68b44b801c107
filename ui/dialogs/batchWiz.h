#pragma once

#include "core/output/batch_file.h"
#include "core/range/address_range.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QWidget;

// The batch wizard: turns a range into a batch file with one command line per address,
// which the user may edit before saving it. The main window makes a fresh one for every
// use and shows it modally; only its close box or the system menu closes it, never Esc, so
// that what was generated or typed is not lost by a stray key.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    // startText and endText are the address boxes as typed, shown in the caption; range is
    // the checked range that Generate walks.
    TForm2(const QString &startText, const QString &endText, const AddressRange &range,
           QWidget *parent = nullptr);
    ~TForm2() override;

public slots:
    // Replaces the text area's content with the batch lines of the range. Asks first above
    // 100,000 addresses and refuses more than 10,000,000. Above 10,000 it only starts the
    // filling, which goes on in steps from the event loop behind a progress dialog that can
    // be cancelled; a cancelled Generate leaves the area empty.
    void bGoClick();
    // Asks for a file and writes the text area into it; throws std::runtime_error when the
    // file cannot be created or written.
    void bSaveClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void generateStep();

private:
    void startSteppedGenerate(std::uint64_t count);
    void endSteppedGenerate(bool completed);

    const AddressRange range_;

    QWidget *Panel1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *eCommand;
    QLineEdit *Edit2;
    QLineEdit *eSwitch;
    QPushButton *bGo;
    QPushButton *bSave;
    QPlainTextEdit *Memo1;

    // A stepped Generate under way: the lines still to come, the progress shown meanwhile
    // and the timer that runs the next step from the event loop.
    std::optional<BatchLines> pendingLines_;
    std::unique_ptr<QProgressDialog> progress_;
    QTimer stepTimer_;
};
