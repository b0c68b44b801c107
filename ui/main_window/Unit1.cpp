#include "ui/main_window/Unit1.h"

#include "core/lookup/own_interfaces.h"
#include "core/status/range_texts.h"
#include "core/status/sweep_status.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/OKCANCL2.h"
#include "ui/dialogs/batchWiz.h"
#include "ui/face/MakerWebAddress.h"
#include "ui/main_window/AddressPaste.h"
#include "ui/main_window/DevicePane.h"
#include "ui/main_window/SweepStatusLine.h"
#include "ui/main_window/WatchRounds.h"
#include "ui/results/ActivityLog.h"
#include "ui/results/DeviceFeed.h"
#include "ui/results/ExportJobs.h"
#include "ui/results/FileExport.h"
#include "ui/results/HandOverReceiver.h"
#include "ui/results/MakerNames.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/SweepComparison.h"
#include "ui/results/TableCopy.h"
#include "ui/widgets/ClickableLabel.h"
#include "ui/widgets/CommandErrors.h"
#include "ui/widgets/PlainMessageBox.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <system_error>

namespace {

// Shortcuts such as Ctrl+V and Ctrl+A, and the keys that move the focus or delete
// forwards, type no character, although some platforms give them a control character as
// text. Alt and Meta are left out on purpose: with them a line edit still inserts text.
bool typesNoCharacter(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return true;
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Return: // starts the sweep (see startFromAddressBox)
    case Qt::Key_Enter:
        return true;
    default:
        return event.text().isEmpty();
    }
}

} // namespace

TForm1::TForm1(QWidget *parent, SweepThreads::Starter threadStarter)
    : QMainWindow(parent), session_(std::move(threadStarter))
{
    createLayout();
    connectCommands();
    setSweeping(false);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // Our own dialog, so that it behaves the same on every desktop. Both exports propose the
    // file chosen last, so an existing file is replaced only after the dialog's question:
    // Enter alone must never put the log over the results.
    SaveDialog1->setOptions(QFileDialog::DontUseNativeDialog);

    addCopyAndTips(ListView1);
    exports_ = new FileExport(this, {bEXcsv, bEXtxt, ExportResults1, ExportActivity1});

    receiver_ = std::make_unique<HandOverReceiver>(session_.handOver(), Memo1, results_);
    connect(receiver_.get(), &HandOverReceiver::sweepEnded, this, &TForm1::returnToIdleAfterSweep);
    sweepStatus_->setCatchUp([this] { receiver_->applyPending(); });
    // The status line's hint at Parallel Sweep acts: a click on it, or Ctrl+P.
    connect(sweepStatus_, &SweepStatusLine::parallelAsked, this, &TForm1::switchToParallelSweep);
    auto *parallelKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(parallelKey, &QShortcut::activated, this, &TForm1::switchToParallelSweep);
    comparison_ = std::make_unique<SweepComparison>(results_);
    results_->setMakerNames(new MakerNames(MakerRegistry::DebianFolder, this));
    // Typed or pasted, not set by the program: a pasted network's words replace the preview.
    for (QLineEdit *box : {eSIP, eEIP})
        connect(box, &QLineEdit::textEdited, this, &TForm1::previewRange);
    acceptPastedNetworks(eSIP, eEIP,
                         [this](const QString &said) { sweepStatus_->showIdleNote(said); });
    connectWatchAndKeep();
    createDevicePane();
}

void TForm1::createDevicePane()
{
    DevicePane::Window window{this, results_, ListView1, eSIP, eEIP, {}, {}, {}};
    window.pingHost = [this](const QString &address) {
        try {
            sweepStatus_->dropSummary();
            pingHost(address.toStdString());
        } catch (const std::exception &error) {
            showCommandError(this, error);
        }
    };
    window.canPingHost = [this] { return bPingHost->isEnabled() && !session_.isSweeping(); };
    window.tell = [this](const QString &text) { sweepStatus_->showIdleNote(text); };
    devicePane_ = new DevicePane(window);
}

void TForm1::connectCommands()
{
    connectCommand(bPing, &QPushButton::clicked, this, &TForm1::ibPingClick);
    connectCommand(bStop, &QPushButton::clicked, this, &TForm1::bStopClick);
    connectCommand(bClear, &QPushButton::clicked, this, &TForm1::bClearClick);
    connectCommand(bPingHost, &QPushButton::clicked, this, &TForm1::bPingHostClick);
    connectCommand(bBatch, &QPushButton::clicked, this, &TForm1::bBatchClick);
    connectCommand(bEXcsv, &QPushButton::clicked, this, &TForm1::bEXcsvClick);
    connectCommand(bEXtxt, &QPushButton::clicked, this, &TForm1::bEXtxtClick);
    connectCommand(Image1, &ClickableLabel::clicked, this, &TForm1::Image1Click);
    for (QLineEdit *box : {eSIP, eEIP})
        connectCommand(box, &QLineEdit::returnPressed, this, &TForm1::startFromAddressBox);

    connectCommand(ExportResults1, &QAction::triggered, this, &TForm1::bEXcsvClick);
    connectCommand(ExportActivity1, &QAction::triggered, this, &TForm1::bEXtxtClick);
    connectCommand(BatchWizard1, &QAction::triggered, this, &TForm1::bBatchClick);
    connectCommand(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connectCommand(Pingtimeout1, &QAction::triggered, this, &TForm1::Pingtimeout1Click);
    // Qt turns a check mark over itself; the handlers hand the new state to the worker.
    connectCommand(RetrieveMAC1, &QAction::toggled, this, &TForm1::RetrieveMAC1Click);
    connectCommand(RetrieveHOST, &QAction::toggled, this, &TForm1::RetrieveHOSTClick);
    connectCommand(ShowArpOnly1, &QAction::toggled, this, &TForm1::ShowArpOnly1Click);
    connectCommand(Help2, &QAction::triggered, this, &TForm1::Help2Click);
    connectCommand(About1, &QAction::triggered, this, &TForm1::About1Click);
}

void TForm1::setSweeping(bool sweeping)
{
    // The button that goes off hands the focus to the one that comes on, rather than to the
    // next in the Tab order (the table, after "Quillet").
    QPushButton *on = sweeping ? bStop : bPing;
    QPushButton *off = sweeping ? bPing : bStop;
    on->setEnabled(true);
    if (off->hasFocus())
        on->setFocus(Qt::OtherFocusReason);
    off->setEnabled(false);
    bPingHost->setEnabled(!sweeping);
    Options1->menuAction()->setEnabled(!sweeping);
}

// Only typed characters are filtered: digits, the dot and backspace reach the box, every
// other character is dropped. Text that comes in another way, such as a paste, is not.
bool TForm1::IPValid(const QKeyEvent &event)
{
    if (typesNoCharacter(event))
        return true;
    const QString typed = event.text();
    return std::all_of(typed.begin(), typed.end(),
                       [](QChar c) { return c == u'\b' || c == u'.' || (c >= u'0' && c <= u'9'); });
}

bool TForm1::acceptRange()
{
    // The texts go to the check exactly as the boxes hold them.
    const auto range = parseAddressRange(eSIP->text().toStdString(), eEIP->text().toStdString());
    if (!range) {
        showPlainMessage(this, QMessageBox::Warning, tr("Warning"),
                         tr("Problem with IP range, please check and try again"));
        return false;
    }
    StartOctet = range->firstOctets;
    EndOctet = range->lastOctets;
    return true;
}

void TForm1::ibPingClick()
{
    if (acceptRange())
        startSweepOrWatch();
}

void TForm1::startFromAddressBox()
{
    // As the button: nothing while a sweep or a "Ping Host" echo is under way.
    if (bPing->isEnabled())
        ibPingClick();
}

void TForm1::previewRange()
{
    sweepStatus_->showIdleNote(QString::fromStdString(
        rangePreviewText(eSIP->text().toStdString(), eEIP->text().toStdString())));
}

void TForm1::bBatchClick()
{
    if (acceptRange())
        openBatchWizard();
}

void TForm1::bClearClick()
{
    Memo1->clear();
    receiver_->clearRows();
    comparison_->cleared();
    sweepStatus_->dropSummary();
}

void TForm1::Pingtimeout1Click()
{
    // Cancel gives back the proposal, which converts to the time-out it came from.
    const QString entered = askForText(tr("Ping Timeout"), tr("Enter a timeout value (ms):"),
                                       QString::number(idPing1.receiveTimeout()));
    // No range check: 0 and negative values are kept as typed.
    const auto timeout = parseStrictInt32(entered.toStdString());
    if (!timeout) {
        showPlainMessage(this, QMessageBox::Warning, tr("Warning"),
                         tr("Please choose a valid timeout value"));
        return;
    }
    session_.setTimeout(*timeout);
}

void TForm1::RetrieveMAC1Click()
{
    session_.setRetrieveMac(RetrieveMAC1->isChecked());
}

void TForm1::RetrieveHOSTClick()
{
    session_.setRetrieveHostName(RetrieveHOST->isChecked());
}

void TForm1::ShowArpOnly1Click()
{
    session_.setShowArpOnly(ShowArpOnly1->isChecked());
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    closing_ = true;
    // The application's event loop ends with its last window; nothing is asked first, and
    // the program then ends without waiting for a worker still in an echo or a look-up.
    session_.stop();
    event->accept();
}

void TForm1::bStopClick()
{
    stopWatching();
    // The worker finishes the echo under way and then ends at its next address.
    session_.stop();
    setSweeping(false);
    comparison_->stopped(); // a stopped sweep is no sweep to compare
    devicePane_->feed()->roundStopped();
    sweepStatus_->stopped(idPing1.receiveTimeout());
}

void TForm1::bPingHostClick()
{
    sweepStatus_->dropSummary(); // the status bar tells of sweeps only
    const std::string target = askForSingleHost().toStdString();
    if (closing_)
        return; // closed while the input box was open
    pingHost(target);
}

void TForm1::pingHost(const std::string &target)
{
    sweepStatus_->echoWaitsForStoppedSweep();
    const std::string firstLine = sendingLine(idPing1.packetSize(), target);

    // The echo waits on its own thread while this one keeps the window going; "Quillet"
    // and "Ping Host" wait with it, so that the echo client serves one echo at a time.
    bPing->setEnabled(false);
    bPingHost->setEnabled(false);
    if (!startPingHost(target, firstLine)) {
        appendToLog(QString::fromStdString(firstLine));
        bPing->setEnabled(true);
        bPingHost->setEnabled(true);
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

void TForm1::pingHostEnded(const std::exception_ptr &failure)
{
    if (closing_)
        return; // the window is gone: nothing is reported to it
    // The reply's lines and row go in before the window turns idle.
    receiver_->applyPending();
    bPing->setEnabled(true);
    bPingHost->setEnabled(true);
    if (!failure)
        return;
    // Shown as an error escaping a command would be: the echo is the command's.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        showCommandError(this, error);
    }
}

QString TForm1::askForSingleHost()
{
    // Cancel, Esc and the close box ping the default; OK takes the text as it stands.
    return askForText(tr("Ping Single Address"),
                      tr("Please enter the IP-Address or Hostname of the target device:"),
                      QStringLiteral("localhost"));
}

QString TForm1::askForText(const QString &title, const QString &prompt, const QString &proposal)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposal);
    if (auto *entry = dialog.findChild<QLineEdit *>()) {
        entry->setMaxLength(255);
        entry->selectAll();
    }
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : proposal;
}

bool TForm1::startPingHost(const std::string &host, const std::string &firstLine)
{
    // The session starts it after the sweep workers, so that a sweep stopped a moment ago
    // has handed over its last lines before this echo hands over its first one.
    return session_.startPingHost(host, firstLine, [this](const std::exception_ptr &failure) {
        // The end comes to the window's own thread, as the end of a sweep does. A window
        // destroyed meanwhile drops it: it waits for this thread before it goes.
        QMetaObject::invokeMethod(
            this, [this, failure] { pingHostEnded(failure); }, Qt::QueuedConnection);
    });
}

void TForm1::bEXcsvClick()
{
    const QString path = askForExportFile(tr("Comma Seperated (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    exports_->start(path,
                    resultsExport(QFile::encodeName(path).toStdString(), results_->snapshot()));
}

void TForm1::bEXtxtClick()
{
    const QString path = askForExportFile(tr("Text (*.txt)"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    exports_->start(path,
                    activityExport(QFile::encodeName(path).toStdString(), Memo1->toPlainText()));
}

QString TForm1::askForExportFile(const QString &filter, const QString &extension)
{
    // One dialog for both exports: it proposes the file that either of them chose last.
    SaveDialog1->setNameFilter(filter);
    SaveDialog1->setDefaultSuffix(extension);
    if (!lastExportFile_.isEmpty())
        SaveDialog1->selectFile(lastExportFile_);
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return {};
    lastExportFile_ = SaveDialog1->selectedFiles().constFirst();
    return lastExportFile_;
}

void TForm1::Help2Click()
{
    TOKRightDlg2 dialog; // fresh each time: nothing typed into it carries over
    dialog.exec();
}

void TForm1::About1Click()
{
    TAboutBox dialog;
    dialog.exec();
}

void TForm1::Image1Click()
{
    openMakerWebAddress();
}

void TForm1::startSweep()
{
    setSweeping(true);
    const AddressRange range{StartOctet, EndOctet};
    // Each sweep counts into a progress of its own, which a stopped worker may still finish.
    auto progress = std::make_shared<SweepProgress>();
    const bool parallel = ParallelSweep1->isChecked();
    // One address at a time: the line tells what a parallel sweep would take.
    sweepStatus_->started(progress, addressCount(range),
                          parallel ? 0 : session_.expectedParallelPace(range),
                          std::max(idPing1.receiveTimeout(), 0) / 1000.0);
    sweepStatus_->addNotesToSummary(broadcastNotes(range, ownBroadcastAddresses()));
    sweepProgress_ = progress;
    const auto engine =
        parallel ? SweepSession::Engine::Parallel : SweepSession::Engine::Sequential;
    // Said once, before the sweep's own lines: what it cannot look for is not compared.
    const std::optional<NoArpReason> noArp = session_.whyNotAskingByArp(range, engine);
    if (noArp) {
        const std::string text = parallel ? notLookedForText(*noArp) : notCheckedAgainText(*noArp);
        appendToLog(QString::fromStdString(text));
        sweepStatus_->tellNotLookedFor(text);
    }
    comparison_->started(range, !noArp);
    devicePane_->feed()->roundBegan(range, !noArp);
    if (!session_.startSweep(range, engine, progress)) {
        // Stays in the sweeping state with no worker behind it until "Stop".
        appendToLog(QStringLiteral("ERROR: Ping Thread Failed"));
    }
}

void TForm1::switchToParallelSweep()
{
    // Only a sweep of one address at a time switches; the rest of its range goes in parallel,
    // and so do the sweeps after it, as the option's check mark says.
    if (!session_.switchToParallel())
        return;
    ParallelSweep1->setChecked(true);
    sweepStatus_->switchedToParallel();
}

void TForm1::appendToLog(const QString &line)
{
    receiver_->applyPending(); // after whatever was handed over before it
    appendOwnLines(*Memo1, line);
}

void TForm1::returnToIdleAfterSweep(handover::SweepEnd how)
{
    if (watch_->watching()) {
        watchRoundEnded(how);
        return;
    }
    // A sweep that was started after this one ended keeps the window sweeping.
    if (!session_.isSweeping()) {
        setSweeping(false);
        // A sweep that reached no host says nothing of which hosts came or went.
        if (sweepProgress_ && !sentItsEchoes(sweepProgress_->read(), how))
            comparison_->cleared();
        // Only a sweep through its whole range tells which devices are gone.
        if (how == handover::SweepEnd::WentThrough && sweepProgress_ &&
            sentItsEchoes(sweepProgress_->read(), how))
            devicePane_->feed()->roundWentThrough();
        else
            devicePane_->feed()->roundStopped();
        sweepStatus_->ended(how, comparison_->ended());
    }
}

void TForm1::openBatchWizard()
{
    TForm2 wizard(eSIP->text(), eEIP->text(), AddressRange{StartOctet, EndOctet}, this);
    wizard.exec();
}

TForm1::~TForm1()
{
    // Nothing more reaches the window; the worker returns at its next address.
    session_.stop();
    receiver_.reset();
    session_.waitForWorkers();
}
