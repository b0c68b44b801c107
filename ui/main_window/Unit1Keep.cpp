// File › Save Sweep As and Open Sweep: the device list kept in a file the user names, and a
// sweep opened from one into the device list, which the next sweep of its range is compared
// with.
#include "ui/main_window/Unit1.h"

#include "core/range/address_range.h"
#include "core/status/sweep_changes.h"
#include "ui/main_window/DevicePane.h"
#include "ui/main_window/SweepStatusLine.h"
#include "ui/results/DeviceModel.h"
#include "ui/results/SweepComparison.h"
#include "ui/results/SweepFile.h"
#include "ui/widgets/PlainMessageBox.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

#include <string>
#include <vector>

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
    // What the device list holds, gone devices and all, not the rows of the table.
    const QString failure = saveSweepFile(
        path, devicePane_->model()->devices().saved(QDateTime::currentSecsSinceEpoch()));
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
    SavedSweep &sweep = std::get<SavedSweep>(opened);
    std::vector<SweptHost> hosts;
    for (const DeviceRecord &device : sweep.devices)
        if (device.state != DeviceState::Gone)
            hosts.push_back({dottedAddress(device.address), device.mac,
                             device.state == DeviceState::AnswersOnlyArp});
    const QString savedAt =
        QDateTime::fromSecsSinceEpoch(sweep.savedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    comparison_->compareNextWith(std::move(hosts), savedAt.toStdString());
    const std::size_t devices = sweep.devices.size();
    devicePane_->model()->load(std::move(sweep.devices), sweep.sightings);
    devicePane_->showList();
    const QString count = devices == 1 ? tr("1 device") : tr("%1 devices").arg(devices);
    sweepStatus_->showIdleNote(
        tr("Opened %1: %2 saved %3; the next sweep of their range is compared with it")
            .arg(QFileInfo(path).fileName(), count, savedAt));
}
