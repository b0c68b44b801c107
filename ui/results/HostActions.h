#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAbstractItemView;
class QAction;
class QModelIndex;

// A host as a row of a list shows it; mac and name are empty when not known.
struct HostOfRow
{
    QString address;
    QString mac;
    QString name;
};

// The context menu's commands on the host of a list's current row: Ping Again, Copy
// Address, Copy MAC, Copy Name, Open in Web Browser, Wake Up and Sweep Its Network. They
// are the view's own actions, so the context menu shows them, by mouse or by the menu key,
// each enabled only where its row has what it needs.
class HostActions : public QObject
{
    Q_OBJECT

public:
    struct Commands
    {
        // The host of a row of the view's model; nothing for no host.
        std::function<std::optional<HostOfRow>(const QModelIndex &)> hostAt;
        // Pings the address as Ping Host does; canPing: whether Ping Host may start now.
        std::function<void(const QString &)> pingAgain;
        std::function<bool()> canPing;
        // Fills the address boxes with a range.
        std::function<void(const QString &first, const QString &last)> sweep;
        // Tells the user what a command did, on the status line.
        std::function<void(const QString &)> tell;
    };

    HostActions(QAbstractItemView *view, Commands commands);

    // The host of the view's current row.
    std::optional<HostOfRow> currentHost() const;

private:
    QAction *addAction(const char *name, const QString &text, void (HostActions::*run)());
    void updateEnabled();
    void pingAgain();
    void copyAddress();
    void copyMac();
    void copyName();
    void openInBrowser();
    void wakeUp();
    void sweepItsNetwork();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QAbstractItemView *view_;
    Commands commands_;
    QAction *pingAgain_ = nullptr;
    QAction *copyMac_ = nullptr;
    QAction *copyName_ = nullptr;
    QAction *wakeUp_ = nullptr;
    QList<QAction *> onAnyHost_;
};
