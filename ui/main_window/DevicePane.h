#pragma once

#include "core/range/address_range.h"
#include "ui/results/HostActions.h"

#include <QObject>
#include <QString>

#include <functional>

class DeviceFeed;
class DeviceFilterModel;
class DeviceModel;
class FileExport;
class QAction;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QMainWindow;
class QMenu;
class QTableView;
class QWidget;
class ResultsModel;

// The device list beside the results table: a window of its own, hidden at start, that the
// Network menu shows (Show Devices), with a filter box and a state filter above the list;
// the same menu fills the address boxes with this machine's own network (Ctrl+M) and
// exports the list as CSV. The context menus of both lists act on the host of their
// current row.
class DevicePane : public QObject
{
    Q_OBJECT

public:
    struct Window
    {
        QMainWindow *window;
        ResultsModel *results;
        QTableView *resultsView; // ListView1
        QLineEdit *start;        // the address boxes
        QLineEdit *end;
        // Pings one address as Ping Host does; whether Ping Host may start now.
        std::function<void(const QString &)> pingHost;
        std::function<bool()> canPingHost;
        // A line on the status line while no sweep runs.
        std::function<void(const QString &)> tell;
    };

    explicit DevicePane(const Window &window);

    DeviceFeed *feed() const { return feed_; }
    DeviceModel *model() const { return model_; }
    // Shows the device list's window, as Show Devices does.
    void showList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *createMenu();
    QWidget *createListWindow();
    HostActions::Commands hostCommands();
    void fillBoxes(const QString &first, const QString &last);
    void sweepMyNetwork();
    // While both address boxes are empty: which network this machine is on, and that
    // Ctrl+M fills the boxes with its hosts.
    void tellMyNetwork();
    void exportList();

    Window window_;
    DeviceModel *model_ = nullptr;
    DeviceFilterModel *filter_ = nullptr;
    DeviceFeed *feed_ = nullptr;
    QWidget *listWindow_ = nullptr;
    QTableView *list_ = nullptr;
    QAction *showDevices_ = nullptr;
    QAction *myNetwork_ = nullptr;
    QAction *exportDevices_ = nullptr;
    QFileDialog *saveDialog_ = nullptr;
    FileExport *exports_ = nullptr;
};
