// File › Save Sweep As and Open Sweep: the devices of a sweep kept in a file the user names,
// and a sweep opened from one that the next sweep of its range is compared with.
#include "ui/main_window/Unit1.h"

#include "core/lookup/mac_text.h"
#include "core/lookup/name_text.h"
#include "core/range/address_range.h"
#include "core/status/sweep_changes.h"
#include "ui/main_window/SweepStatusLine.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/SweepComparison.h"
#include "ui/results/SweepFile.h"
#include "ui/widgets/PlainMessageBox.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

#include <optional>
#include <string>
#include <vector>

SavedSweep TForm1::sweepToSave() const
{
    SavedSweep sweep;
    sweep.savedAt = QDateTime::currentSecsSinceEpoch();
    for (int row = 0; row < results_->rowCount(); ++row) {
        const ResultsModel::Row &cells = results_->row(row);
        const auto address = addressFromDotted(cells[ResultsModel::AddressColumn].toStdString());
        if (!address || results_->isMarkedGone(row))
            continue;
        DeviceRecord device;
        device.address = *address;
        const std::string mac = cells[ResultsModel::MacColumn].toStdString();
        if (isMacText(mac))
            device.mac = mac;
        device.maker = results_->maker(row).toStdString();
        const std::string name = cells[ResultsModel::HostNameColumn].toStdString();
        if (isShowableName(name) && name != "Unknown" && name != "n/a")
            device.name = name;
        device.state = !results_->conflictCards(row).isEmpty() ? DeviceState::Conflict
                       : results_->answersOnlyArp(row)         ? DeviceState::AnswersOnlyArp
                                                               : DeviceState::AnswersPing;
        device.firstSeen = device.lastSeen = sweep.savedAt;
        sweep.sightings.push_back(
            {sweep.devices.size(), device.address, device.state, sweep.savedAt, sweep.savedAt});
        sweep.devices.push_back(std::move(device));
    }
    return sweep;
}

QString TForm1::askForSweepFile(bool saving)
{
    // A fresh dialog each time, in the folder of the sweep file chosen last.
    QFileDialog dialog(this, saving ? tr("Save Sweep As") : tr("Open Sweep"), sweepFolder_);
    dialog.setObjectName(QStringLiteral("SweepDialog1"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(tr("Quillet sweeps (*.sqlite)"));
    dialog.setDefaultSuffix(QStringLiteral("sqlite"));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    sweepFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

void TForm1::SaveSweep1Click()
{
    const QString path = askForSweepFile(true);
    if (path.isEmpty())
        return;
    const QString failure = saveSweepFile(path, sweepToSave());
    if (!failure.isEmpty())
        showPlainMessage(this, QMessageBox::Critical, tr("Save Sweep As"), failure);
}

void TForm1::OpenSweep1Click()
{
    const QString path = askForSweepFile(false);
    if (path.isEmpty())
        return;
    auto opened = openSweepFile(path);
    if (const QString *refusal = std::get_if<QString>(&opened)) {
        showPlainMessage(this, QMessageBox::Warning, tr("Open Sweep"), *refusal);
        return;
    }
    const SavedSweep &sweep = std::get<SavedSweep>(opened);
    std::vector<SweptHost> hosts;
    for (const DeviceRecord &device : sweep.devices)
        if (device.state != DeviceState::Gone)
            hosts.push_back({dottedAddress(device.address), device.mac});
    const QString savedAt =
        QDateTime::fromSecsSinceEpoch(sweep.savedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    comparison_->compareNextWith(std::move(hosts), savedAt.toStdString());
    const QString count =
        sweep.devices.size() == 1 ? tr("1 device") : tr("%1 devices").arg(sweep.devices.size());
    sweepStatus_->showIdleNote(
        tr("Opened %1: %2 saved %3; the next sweep of their range is compared with it")
            .arg(QFileInfo(path).fileName(), count, savedAt));
}
