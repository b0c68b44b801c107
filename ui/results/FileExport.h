#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class QProgressDialog;
class QWidget;
class WriteCancel;

// Writes one export file at a time on a thread of its own, so that the window goes on
// taking events (a sweep goes on filling the log) however slowly the file is taken. The
// job has what it writes with it, taken when the user confirmed the file, and touches no
// widget. While it runs, the commands that start an export are off and say why; after a
// second a dialog offers to cancel it, which closes the file with what was written. A
// failure is shown in the window's error box when the job has ended.
class FileExport : public QObject
{
    Q_OBJECT

public:
    // Runs on the export's thread; throws FileError on failure, WriteCancelled on cancel.
    using Job = std::function<void(const WriteCancel &)>;

    // commands: the buttons and menu items that start an export (anything with the
    // properties "enabled" and "toolTip").
    FileExport(QWidget *window, QList<QObject *> commands);
    // Cancels an export still running and waits for its thread, which a cancel ends at once.
    ~FileExport() override;

    bool isRunning() const { return worker_.joinable(); }
    // Starts writing path; does nothing while another export runs.
    void start(const QString &path, Job job);

signals:
    // The export has ended: written, failed (after its error box) or cancelled.
    void ended();

private:
    void finish(bool failed, const QString &message);
    void holdCommands(bool held);

    QWidget *window_;
    QList<QPointer<QObject>> commands_;
    QList<QString> toolTips_; // the commands' own, while they are held
    std::unique_ptr<WriteCancel> cancel_;
    QPointer<QProgressDialog> progress_;
    std::thread worker_;
};
