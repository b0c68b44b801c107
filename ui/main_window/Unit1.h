#pragma once

#include "core/range/address_range.h"
#include "core/session/sweep_session.h"

#include <QMainWindow>

#include <exception>
#include <memory>

class ClickableLabel;
class DesktopNotices;
class DevicePane;
class FileExport;
class HandOverReceiver;
class Panel;
class QAction;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;
class ResultsModel;
class SweepComparison;
class SweepStatusLine;
class WatchRounds;

// The main window: the address boxes and the commands at the top, the results table and
// the activity log below. Every command is one of its handlers; it keeps the last accepted
// range, and sweeps and pings through a session of its own, whose echo client it reads under
// the name the window always had (idPing1).
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    // threadStarter starts the session's threads, the sweep workers and the echo of "Ping
    // Host"; tests give one of their own.
    explicit TForm1(QWidget *parent = nullptr,
                    SweepThreads::Starter threadStarter = SweepThreads::defaultStarter);
    // Waits for a sweep worker that is still finishing its echo. The program itself never
    // destroys its window: it ends the process (see ProgramEnd.h).
    ~TForm1() override;

protected:
    // Closing by "Exit", the close box or the system menu: no question, gone at once.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void ibPingClick();
    // Enter in either address box.
    void startFromAddressBox();
    // Tells what the address boxes would sweep, while no sweep runs.
    void previewRange();
    void bStopClick();
    void bClearClick();
    void bPingHostClick();
    void bBatchClick();
    void bEXcsvClick();
    void bEXtxtClick();
    void Pingtimeout1Click();
    void RetrieveMAC1Click();
    void RetrieveHOSTClick();
    void ShowArpOnly1Click();
    void Exit1Click();
    void Help2Click();
    void About1Click();
    void SaveSweep1Click();
    void OpenSweep1Click();
    void Image1Click();
    // The handed-over end of a sweep has been applied to the log and the table.
    void returnToIdleAfterSweep(handover::SweepEnd how);
    // The sweep of one address at a time under way goes on in parallel from its next address.
    void switchToParallelSweep();

private:
    void createLayout();
    void createMenus();
    QWidget *createCommandStrip();
    QWidget *createResults();
    QWidget *createActivity();
    void connectCommands();

    // The key filter of the two address boxes (see filterKeys): true when the key may reach
    // the box.
    static bool IPValid(const QKeyEvent &event);
    // Checks the two address boxes and keeps an accepted range; warns about a refused one.
    bool acceptRange();

    // Runs the save dialog for an export; gives the chosen file, or nothing on Cancel.
    QString askForExportFile(const QString &filter, const QString &extension);
    // A line the user-interface thread writes itself, after everything handed over so far.
    void appendToLog(const QString &line);
    // The input box of "Ping Host".
    QString askForSingleHost();
    // The platform's input box: at most 255 characters; Cancel, Esc and the close box give
    // back the proposal.
    QString askForText(const QString &title, const QString &prompt, const QString &proposal);
    // Starts the echo of "Ping Host" on a thread of its own, its log lines after firstLine,
    // while the window goes on taking events; pingHostEnded follows, queued, once the echo
    // has ended. False when the thread cannot be started.
    bool startPingHost(const std::string &host, const std::string &firstLine);
    // The echo of "Ping Host" ended, in failure if given: its lines and row go in, the
    // window turns idle, and the error shows as one escaping a command would.
    void pingHostEnded(const std::exception_ptr &failure);
    // Pings the host of target as "Ping Host" does once its box is answered.
    void pingHost(const std::string &target);
    // The device list, the Network menu and the lists' context menus.
    void createDevicePane();

    // Idle: "Stop" off; the range button, "Ping Host" and the Options menu on.
    // Sweeping: the reverse. Nothing else changes with the state.
    void setSweeping(bool sweeping);
    // Both run on the range that acceptRange kept.
    void startSweep();
    void openBatchWizard();

    // Options › Watch This Range and the saved sweeps of File (Unit1Watch.cpp, Unit1Keep.cpp).
    void createWatchAndKeepItems();
    void connectWatchAndKeep();
    // The range command: one sweep, or with Watch This Range ticked, rounds until Stop.
    void startSweepOrWatch();
    // A watched round starts on an empty table.
    void startWatchRound();
    // A watched round ended: its changes go to the log (and to the desktop while the window
    // is in the background), and the next round is due one period after this one started.
    void watchRoundEnded(handover::SweepEnd how);
    // Stop: no round follows.
    void stopWatching();
    // Runs the file dialog of Save Sweep As or Open Sweep; the chosen file, or nothing.
    QString askForSweepFile(bool saving);

    // The window's one way to the engines: it starts, stops and asks about sweeps and pings
    // only through it. First, so that it goes last: the receiver and the view below use it.
    SweepSession session_;
    // The one echo client, shared by the sweep and the single-host ping, to read.
    const IcmpClient &idPing1 = session_.client();
    // The range that a range command accepted last.
    Octets StartOctet{};
    Octets EndOctet{};

    QMenu *File1 = nullptr;
    QAction *ExportResults1 = nullptr;
    QAction *ExportActivity1 = nullptr;
    QAction *BatchWizard1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Options1 = nullptr;
    QAction *Pingtimeout1 = nullptr;
    QAction *N1 = nullptr;
    QAction *RetrieveMAC1 = nullptr;
    QAction *RetrieveHOST = nullptr;
    QAction *ShowArpOnly1 = nullptr;
    QAction *N3 = nullptr;
    QAction *ParallelSweep1 = nullptr; // read when a sweep starts
    QAction *N4 = nullptr;
    QAction *WatchRange1 = nullptr;   // read when a sweep starts
    QSpinBox *WatchPeriod1 = nullptr; // seconds from a round's start to the next one's
    QAction *SaveSweep1 = nullptr;
    QAction *OpenSweep1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Help2 = nullptr;
    QAction *About1 = nullptr;

    Panel *MenuPan = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *eSIP = nullptr;
    QLineEdit *eEIP = nullptr;
    QPushButton *bPing = nullptr;
    QPushButton *bStop = nullptr;
    QPushButton *bClear = nullptr;
    QPushButton *bPingHost = nullptr;
    QPushButton *bBatch = nullptr;

    QSplitter *Splitter1 = nullptr;

    Panel *PanelResult = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *bEXcsv = nullptr;
    QTableView *ListView1 = nullptr;
    ResultsModel *results_ = nullptr; // the rows ListView1 shows

    Panel *PanelActivity = nullptr;
    QLabel *LabelActivity = nullptr;
    QPushButton *bEXtxt = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    ClickableLabel *Image1 = nullptr;

    SweepStatusLine *sweepStatus_ = nullptr;
    // What the sweep started last counts into.
    std::shared_ptr<const SweepProgress> sweepProgress_;
    // What changed since the last whole sweep of the same range.
    std::unique_ptr<SweepComparison> comparison_;

    QFileDialog *SaveDialog1 = nullptr;
    QString lastExportFile_;
    // Writes the export files, one at a time, from what the window held when confirmed.
    FileExport *exports_ = nullptr;

    DevicePane *devicePane_ = nullptr;

    // Applies what the session's threads hand over to the log and the table.
    std::unique_ptr<HandOverReceiver> receiver_;
    // The rounds of a watched range, and the desktop's notices of what they found.
    WatchRounds *watch_ = nullptr;
    DesktopNotices *notices_ = nullptr;
    QString sweepFolder_; // where the sweep file chosen last is

    // Set once the window has been closed.
    bool closing_ = false;
};
