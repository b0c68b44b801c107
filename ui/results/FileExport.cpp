#include "ui/results/FileExport.h"

#include "core/output/write_cancel.h"
#include "ui/widgets/CommandErrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <QVariant>

#include <stdexcept>

namespace {

// How long an export may run before the dialog that cancels it shows.
constexpr int CancelOfferedAfterMs = 1000;

} // namespace

FileExport::FileExport(QWidget *window, QList<QObject *> commands)
    : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("FileExport"));
    for (QObject *command : commands)
        commands_ << command;
}

FileExport::~FileExport()
{
    if (!worker_.joinable())
        return;
    cancel_->cancel();
    worker_.join();
}

void FileExport::start(const QString &path, Job job)
{
    if (isRunning())
        return;
    auto cancel = std::make_unique<WriteCancel>();
    worker_ = std::thread([this, job = std::move(job), cancel = cancel.get()] {
        bool failed = false;
        QString message;
        try {
            job(*cancel);
        } catch (const WriteCancelled &) {
        } catch (const std::exception &error) {
            failed = true;
            message = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(
            this, [this, failed, message] { finish(failed, message); }, Qt::QueuedConnection);
    });
    cancel_ = std::move(cancel);
    holdCommands(true);

    // The dialog shows once the export has taken its time, and not at all when it ends
    // before. It leaves the window free to use.
    progress_ = new QProgressDialog(window_);
    progress_->setObjectName(QStringLiteral("ExportProgress"));
    progress_->setWindowTitle(QGuiApplication::applicationDisplayName());
    progress_->setWindowModality(Qt::NonModal);
    auto *label = new QLabel(progress_);
    label->setTextFormat(Qt::PlainText); // a file name is no markup
    label->setText(tr("Writing to %1\u2026").arg(QDir::toNativeSeparators(path)));
    progress_->setLabel(label);
    progress_->setCancelButtonText(tr("Cancel"));
    progress_->setRange(0, 0); // how far it is cannot be told: a busy bar
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    QTimer::singleShot(CancelOfferedAfterMs, progress_, &QWidget::show);
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        if (cancel_)
            cancel_->cancel();
    });
}

void FileExport::finish(bool failed, const QString &message)
{
    worker_.join();
    cancel_.reset();
    delete progress_;
    holdCommands(false);
    if (failed)
        showCommandError(window_, std::runtime_error(message.toStdString()));
    emit ended();
}

void FileExport::holdCommands(bool held)
{
    if (held)
        toolTips_ = QList<QString>(commands_.size());
    for (qsizetype i = 0; i < commands_.size(); ++i) {
        QObject *command = commands_[i];
        if (!command)
            continue;
        command->setProperty("enabled", !held);
        if (held) {
            toolTips_[i] = command->property("toolTip").toString();
            command->setProperty("toolTip", tr("An export is being written; one at a time"));
        } else {
            command->setProperty("toolTip", toolTips_[i]);
        }
    }
}
