// Options › Watch This Range: the range swept again and again until Stop, each round on an
// empty table, each change of a round one line of the log.
#include "ui/main_window/Unit1.h"

#include "core/lookup/mac_text.h"
#include "core/status/watch_lines.h"
#include "core/sweep/reply_handling.h"
#include "ui/main_window/DesktopNotices.h"
#include "ui/main_window/SweepStatusLine.h"
#include "ui/main_window/WatchRounds.h"
#include "ui/results/HandOverReceiver.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/SweepComparison.h"
#include "ui/widgets/CommandErrors.h"
#include "ui/widgets/Placement.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTime>
#include <QWidgetAction>

#include <unordered_map>
#include <vector>

namespace {

// What the log tells of the row's host: its card, maker and name where known.
WatchedHost watchedHost(const ResultsModel &table, int row)
{
    const ResultsModel::Row &cells = table.row(row);
    WatchedHost host;
    const std::string mac = cells[ResultsModel::MacColumn].toStdString();
    if (isMacText(mac))
        host.mac = mac;
    host.maker = table.maker(row).toStdString();
    const QString name = cells[ResultsModel::HostNameColumn];
    if (name != QLatin1String(NotFoundText) && name != QLatin1String(NotAskedText))
        host.name = name.toStdString();
    return host;
}

bool isNoticed(const std::string &line)
{
    // "12:05:31 New: …", "12:05:31 Conflict: …": the changes the desktop is told of.
    const std::string change = line.substr(line.find(' ') + 1);
    return change.starts_with("New: ") || change.starts_with("Conflict: ");
}

} // namespace

void TForm1::createWatchAndKeepItems()
{
    N4 = named(Options1->addSeparator(), "N4");
    WatchRange1 = named(Options1->addAction(tr("Watch This Range")), "WatchRange1");
    WatchRange1->setCheckable(true); // off: the range is swept once
    const QString watchTip = tr("Sweep the range again every period until Stop, and tell "
                                "each device that comes, goes or moves");
    WatchRange1->setStatusTip(watchTip);
    WatchRange1->setToolTip(watchTip);

    // The period in the menu itself, right below the item it belongs to.
    auto *periodRow = new QWidget;
    auto *rowLayout = new QHBoxLayout(periodRow);
    rowLayout->setContentsMargins(24, 2, 8, 2);
    auto *periodLabel = new QLabel(tr("&Period (s):"));
    WatchPeriod1 = named(new QSpinBox, "WatchPeriod1");
    WatchPeriod1->setRange(WatchRounds::LeastPeriod, WatchRounds::LongestPeriod);
    WatchPeriod1->setValue(WatchRounds::PeriodAtStart);
    WatchPeriod1->setAccessibleName(tr("Watch period in seconds"));
    periodLabel->setBuddy(WatchPeriod1);
    rowLayout->addWidget(periodLabel);
    rowLayout->addWidget(WatchPeriod1);
    auto *period = new QWidgetAction(Options1);
    period->setObjectName(QStringLiteral("WatchPeriodItem1"));
    period->setDefaultWidget(periodRow);
    Options1->addAction(period);

    SaveSweep1 = named(new QAction(tr("Save Sweep As..."), File1), "SaveSweep1");
    OpenSweep1 = named(new QAction(tr("Open Sweep..."), File1), "OpenSweep1");
    File1->insertAction(BatchWizard1, SaveSweep1);
    File1->insertAction(BatchWizard1, OpenSweep1);
}

void TForm1::connectWatchAndKeep()
{
    watch_ = new WatchRounds(this);
    notices_ = new DesktopNotices(this);
    connect(watch_, &WatchRounds::roundDue, this, [this] {
        if (watch_->watching() && !closing_ && !session_.isSweeping())
            startWatchRound();
    });
    connectCommand(SaveSweep1, &QAction::triggered, this, &TForm1::SaveSweep1Click);
    connectCommand(OpenSweep1, &QAction::triggered, this, &TForm1::OpenSweep1Click);
}

void TForm1::startSweepOrWatch()
{
    if (!WatchRange1->isChecked()) {
        sweepStatus_->setRound(0, {});
        startSweep();
        return;
    }
    watch_->begin(WatchPeriod1->value());
    startWatchRound();
}

void TForm1::startWatchRound()
{
    // The table holds the last round only: rows never pile up over hours.
    receiver_->clearRows();
    comparison_->cleared();
    watch_->roundStarted();
    sweepStatus_->setRound(watch_->round(), {});
    startSweep();
}

void TForm1::watchRoundEnded(handover::SweepEnd how)
{
    // A round that reached no host says nothing of which hosts came or went.
    if (sweepProgress_ && !sentItsEchoes(sweepProgress_->read(), how))
        comparison_->cleared();
    const std::optional<SweepChanges> changes = comparison_->ended();

    std::unordered_map<std::string, WatchedHost> hosts;
    std::vector<AddressConflict> conflicts;
    for (int row = 0; row < results_->rowCount(); ++row) {
        const std::string address = results_->row(row)[ResultsModel::AddressColumn].toStdString();
        hosts.emplace(address, watchedHost(*results_, row));
        const QString cards = results_->conflictCards(row);
        if (!cards.isEmpty())
            conflicts.push_back({address, cards.toStdString()});
    }
    watch_->keepRound(std::move(hosts), std::move(conflicts));

    const std::string time =
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    const std::vector<std::string> lines = watchChangeLines(
        time, changes.value_or(SweepChanges{}), watch_->newConflicts(),
        [this](const std::string &address) { return watch_->now(address); },
        [this](const std::string &address) { return watch_->before(address); });
    QStringList logged;
    std::vector<std::string> noticed;
    for (const std::string &line : lines) {
        logged << QString::fromStdString(line);
        if (isNoticed(line))
            noticed.push_back(line);
    }
    if (!logged.isEmpty())
        appendToLog(logged.join(u'\n'));
    // The user looks elsewhere: the desktop tells them, once per round.
    if (!noticed.empty() && !isActiveWindow()) {
        QString notice =
            QString::fromStdString(noticed.front().substr(noticed.front().find(' ') + 1));
        if (noticed.size() > 1)
            notice += tr(" (and %1 more)").arg(noticed.size() - 1);
        notices_->tell(notice);
    }

    const QDateTime next = watch_->roundEnded();
    sweepStatus_->setRound(watch_->round(), next.toString(QStringLiteral("HH:mm:ss")));
    sweepStatus_->ended(how, changes);
}

void TForm1::stopWatching()
{
    if (!watch_->watching())
        return;
    watch_->stop();
    sweepStatus_->setRound(watch_->round(), {});
}
