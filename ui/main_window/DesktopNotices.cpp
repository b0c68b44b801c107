#include "ui/main_window/DesktopNotices.h"

#include "ui/face/Identity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

DesktopNotices::DesktopNotices(QObject *parent) : QObject(parent) {}

void DesktopNotices::tell(const QString &line)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return; // no session bus: nobody to tell
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral(QUILLET_APP_ID)}};
    notify << QStringLiteral("Quillet") << 0U << QStringLiteral(QUILLET_APP_ID) << line << QString()
           << QStringList() << hints << -1;
    // No reply is asked for: the service's answer, or its silence, never reaches the window.
    if (bus.send(notify))
        ++told_;
}
