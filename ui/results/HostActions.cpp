#include "ui/results/HostActions.h"

#include "core/devices/device_list.h"
#include "core/devices/wake_on_lan.h"
#include "core/lookup/own_networks.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QUrl>

#include <cstring>

HostActions::HostActions(QAbstractItemView *view, Commands commands)
    : QObject(view), view_(view), commands_(std::move(commands))
{
    auto *separator = new QAction(view_);
    separator->setSeparator(true);
    view_->addAction(separator);
    pingAgain_ = addAction("PingAgain1", tr("&Ping Again"), &HostActions::pingAgain);
    onAnyHost_ << addAction("CopyAddress1", tr("Copy &Address"), &HostActions::copyAddress);
    copyMac_ = addAction("CopyMac1", tr("Copy &MAC"), &HostActions::copyMac);
    copyName_ = addAction("CopyName1", tr("Copy &Name"), &HostActions::copyName);
    onAnyHost_ << addAction("OpenInBrowser1", tr("Open in &Web Browser"),
                            &HostActions::openInBrowser);
    wakeUp_ = addAction("WakeUp1", tr("Wa&ke Up"), &HostActions::wakeUp);
    onAnyHost_ << addAction("SweepItsNetwork1", tr("&Sweep Its Network"),
                            &HostActions::sweepItsNetwork);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu shows what the row under it allows, however it was opened.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    if (const QItemSelectionModel *selection = view_->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, &HostActions::updateEnabled);
    updateEnabled();
}

QAction *HostActions::addAction(const char *name, const QString &text, void (HostActions::*run)())
{
    auto *action = new QAction(text, view_);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, run);
    view_->addAction(action);
    return action;
}

bool HostActions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu)
        updateEnabled();
    return QObject::eventFilter(watched, event);
}

std::optional<HostOfRow> HostActions::currentHost() const
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || !commands_.hostAt)
        return std::nullopt;
    return commands_.hostAt(current);
}

void HostActions::updateEnabled()
{
    const std::optional<HostOfRow> host = currentHost();
    for (QAction *action : onAnyHost_)
        action->setEnabled(host.has_value());
    pingAgain_->setEnabled(host && (!commands_.canPing || commands_.canPing()));
    copyMac_->setEnabled(host && !host->mac.isEmpty());
    copyName_->setEnabled(host && !host->name.isEmpty());
    wakeUp_->setEnabled(host && !host->mac.isEmpty());
}

void HostActions::pingAgain()
{
    const auto host = currentHost();
    if (host && commands_.pingAgain && (!commands_.canPing || commands_.canPing()))
        commands_.pingAgain(host->address);
}

void HostActions::copyAddress()
{
    if (const auto host = currentHost())
        QGuiApplication::clipboard()->setText(host->address);
}

void HostActions::copyMac()
{
    if (const auto host = currentHost(); host && !host->mac.isEmpty())
        QGuiApplication::clipboard()->setText(host->mac);
}

void HostActions::copyName()
{
    if (const auto host = currentHost(); host && !host->name.isEmpty())
        QGuiApplication::clipboard()->setText(host->name);
}

void HostActions::openInBrowser()
{
    const auto host = currentHost();
    if (!host || !addressFromDotted(host->address.toStdString()))
        return;
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + host->address + u'/'));
}

// The magic packet goes out as a broadcast on the link of this machine's that holds the
// host's address: a sleeping card has no address to be reached at, and a router forwards
// no broadcast.
void HostActions::wakeUp()
{
    const auto host = currentHost();
    if (!host)
        return;
    const auto card = cardAddress(host->mac.toStdString());
    const auto address = addressFromDotted(host->address.toStdString());
    if (!card || !address)
        return;
    const auto tell = [this](const QString &text) {
        if (commands_.tell)
            commands_.tell(text);
    };
    for (const OwnNetwork &network : ownNetworks()) {
        if (!network.holds(*address))
            continue;
        const QString broadcast = QString::fromStdString(dottedAddress(network.broadcast()));
        if (const int failure = sendMagicPacket(*card, network.broadcast()); failure != 0)
            tell(tr("Could not send the wake-up packet to %1: %2")
                     .arg(broadcast, QString::fromLocal8Bit(std::strerror(failure))));
        else
            tell(tr("Wake-up packet for %1 sent to %2 on %3")
                     .arg(host->mac, broadcast, QString::fromStdString(network.interfaceName)));
        return;
    }
    tell(tr("%1 is on no link of this machine: a wake-up packet would not reach it")
             .arg(host->address));
}

void HostActions::sweepItsNetwork()
{
    const auto host = currentHost();
    if (!host || !commands_.sweep)
        return;
    const auto address = addressFromDotted(host->address.toStdString());
    if (!address)
        return;
    const std::uint32_t network = *address & 0xFFFFFF00u;
    commands_.sweep(QString::fromStdString(dottedAddress(network + 1)),
                    QString::fromStdString(dottedAddress(network + 254)));
}
