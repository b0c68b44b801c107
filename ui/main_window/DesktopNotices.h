#pragma once

#include <QObject>
#include <QString>

// Tells the desktop through its notification service (org.freedesktop.Notifications on the
// session bus) while the user looks elsewhere. The call is sent and never waited for: a
// service that hangs or is missing, or no session bus at all, costs the window nothing.
class DesktopNotices : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotices(QObject *parent = nullptr);

    // One notice with this one line. It is given to the service as a summary, which the
    // service shows as plain text (a notice's body may be taken for markup).
    void tell(const QString &line);
    // How many notices were handed to the bus in this run.
    int told() const { return told_; }

private:
    int told_ = 0;
};
