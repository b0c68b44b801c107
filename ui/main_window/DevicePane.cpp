#include "ui/main_window/DevicePane.h"

#include "core/lookup/mac_text.h"
#include "core/lookup/own_networks.h"
#include "core/sweep/reply_handling.h"
#include "ui/results/DeviceFeed.h"
#include "ui/results/DeviceModel.h"
#include "ui/results/ExportJobs.h"
#include "ui/results/FileExport.h"
#include "ui/results/ResultsModel.h"
#include "ui/widgets/OnScreen.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::optional<HostOfRow> hostOfResultsRow(const ResultsModel &results, const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= results.rowCount())
        return std::nullopt;
    const ResultsModel::Row &row = results.row(index.row());
    HostOfRow host{row[ResultsModel::AddressColumn], {}, {}};
    if (!addressFromDotted(host.address.toStdString()))
        return std::nullopt;
    if (isMacText(row[ResultsModel::MacColumn].toStdString()))
        host.mac = row[ResultsModel::MacColumn];
    const QString &name = row[ResultsModel::HostNameColumn];
    if (!name.isEmpty() && name != QLatin1String(NotFoundText) &&
        name != QLatin1String(NotAskedText))
        host.name = name;
    return host;
}

} // namespace

DevicePane::DevicePane(const Window &window) : QObject(window.window), window_(window)
{
    model_ = new DeviceModel(this);
    filter_ = new DeviceFilterModel(model_, this);
    feed_ = new DeviceFeed(window_.results, model_, this);
    listWindow_ = createListWindow();
    QMenu *menu = createMenu();
    // Beside the other menus, before Help.
    QMenuBar *bar = window_.window->menuBar();
    const QList<QAction *> menus = bar->actions();
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.constLast(), menu);

    exports_ = new FileExport(window_.window, {exportDevices_});
    HostActions::Commands onResults = hostCommands();
    onResults.hostAt = [results = window_.results](const QModelIndex &index) {
        return hostOfResultsRow(*results, index);
    };
    new HostActions(window_.resultsView, onResults);
    HostActions::Commands onDevices = hostCommands();
    onDevices.hostAt = [this](const QModelIndex &index) -> std::optional<HostOfRow> {
        const DeviceRecord *record = model_->record(filter_->mapToSource(index).row());
        if (!record)
            return std::nullopt;
        return HostOfRow{QString::fromStdString(dottedAddress(record->address)),
                         QString::fromStdString(record->mac), QString::fromStdString(record->name)};
    };
    new HostActions(list_, onDevices);

    for (QLineEdit *box : {window_.start, window_.end})
        connect(box, &QLineEdit::textEdited, this, &DevicePane::tellMyNetwork);
    tellMyNetwork();
}

QMenu *DevicePane::createMenu()
{
    auto *menu = new QMenu(tr("&Network"), window_.window);
    menu->setObjectName(QStringLiteral("Network1"));
    myNetwork_ = menu->addAction(tr("Sweep &My Network"));
    myNetwork_->setObjectName(QStringLiteral("MyNetwork1"));
    myNetwork_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    myNetwork_->setShortcutContext(Qt::WindowShortcut);
    connect(myNetwork_, &QAction::triggered, this, &DevicePane::sweepMyNetwork);
    // The window's own shortcut, also while the menu bar is elsewhere.
    window_.window->addAction(myNetwork_);

    showDevices_ = menu->addAction(tr("Show &Devices"));
    showDevices_->setObjectName(QStringLiteral("ShowDevices1"));
    showDevices_->setCheckable(true);
    connect(showDevices_, &QAction::toggled, this, [this](bool shown) {
        if (shown)
            fitOnScreenOf(listWindow_, window_.window);
        listWindow_->setVisible(shown);
        if (shown) {
            listWindow_->raise();
            listWindow_->activateWindow();
        }
    });

    exportDevices_ = menu->addAction(tr("&Export Device List..."));
    exportDevices_->setObjectName(QStringLiteral("ExportDevices1"));
    connect(exportDevices_, &QAction::triggered, this, &DevicePane::exportList);
    return menu;
}

QWidget *DevicePane::createListWindow()
{
    // A window of its own, so that the main window keeps its layout; a child of it, so that
    // it goes with it.
    auto *pane = new QWidget(window_.window, Qt::Window);
    pane->setObjectName(QStringLiteral("DeviceWindow1"));
    pane->setWindowTitle(tr("Devices"));
    pane->installEventFilter(this);

    auto *filterText = new QLineEdit(pane);
    filterText->setObjectName(QStringLiteral("DeviceFilter1"));
    filterText->setPlaceholderText(tr("Address, MAC, maker or name"));
    filterText->setClearButtonEnabled(true);
    connect(filterText, &QLineEdit::textChanged, filter_, &DeviceFilterModel::setText);
    auto *filterLabel = new QLabel(tr("&Filter:"), pane);
    filterLabel->setBuddy(filterText);

    auto *state = new QComboBox(pane);
    state->setObjectName(QStringLiteral("DeviceState1"));
    state->addItem(tr("Any state"));
    for (const DeviceState each :
         {DeviceState::AnswersPing, DeviceState::AnswersOnlyArp, DeviceState::Conflict,
          DeviceState::Moved, DeviceState::OtherCard, DeviceState::Gone})
        state->addItem(QString::fromUtf8(deviceStateText(each)), static_cast<int>(each));
    connect(state, &QComboBox::currentIndexChanged, this, [this, state](int index) {
        const QVariant chosen = state->itemData(index);
        filter_->setState(chosen.isValid() ? std::optional(static_cast<DeviceState>(chosen.toInt()))
                                           : std::nullopt);
    });
    auto *stateLabel = new QLabel(tr("S&tate:"), pane);
    stateLabel->setBuddy(state);

    list_ = new QTableView(pane);
    list_->setObjectName(QStringLiteral("DeviceList1"));
    list_->setModel(filter_);
    list_->setSortingEnabled(true);
    list_->sortByColumn(DeviceModel::AddressColumn, Qt::AscendingOrder);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->horizontalHeader()->setStretchLastSection(true);
    // Ctrl+C and the context menu's Copy: the selected rows, top to bottom, as the export
    // writes them.
    auto *copy = new QAction(tr("&Copy Rows"), list_);
    copy->setObjectName(QStringLiteral("CopyRows"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        QModelIndexList rows = list_->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        std::string text;
        for (const QModelIndex &row : rows)
            if (const DeviceRecord *record = model_->record(filter_->mapToSource(row).row()))
                text += deviceCsvLine(*record) + '\n';
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    });
    list_->addAction(copy);

    auto *filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(filterText, 1);
    filters->addWidget(stateLabel);
    filters->addWidget(state);
    auto *layout = new QVBoxLayout(pane);
    layout->addLayout(filters);
    layout->addWidget(list_, 1);
    pane->resize(820, 420);
    return pane;
}

void DevicePane::showList()
{
    if (!showDevices_->isChecked()) {
        showDevices_->setChecked(true);
        return;
    }
    listWindow_->raise();
    listWindow_->activateWindow();
}

bool DevicePane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listWindow_ && event->type() == QEvent::Hide && showDevices_)
        showDevices_->setChecked(false);
    return QObject::eventFilter(watched, event);
}

HostActions::Commands DevicePane::hostCommands()
{
    HostActions::Commands commands;
    commands.pingAgain = window_.pingHost;
    commands.canPing = window_.canPingHost;
    commands.tell = window_.tell;
    commands.sweep = [this](const QString &first, const QString &last) { fillBoxes(first, last); };
    return commands;
}

void DevicePane::fillBoxes(const QString &first, const QString &last)
{
    window_.start->setText(first);
    window_.end->setText(last);
    window_.tell(tr("%1 to %2: Enter or the range button sweeps them").arg(first, last));
    window_.start->setFocus(Qt::OtherFocusReason);
}

void DevicePane::sweepMyNetwork()
{
    const std::vector<OwnNetwork> networks = myNetworks(ownNetworks(), defaultRoute());
    if (networks.empty()) {
        window_.tell(tr("This machine is on no network"));
        return;
    }
    const auto fill = [this](const OwnNetwork &network) {
        fillBoxes(QString::fromStdString(network.firstHostText()),
                  QString::fromStdString(network.lastHostText()));
    };
    if (networks.size() == 1) {
        fill(networks.front());
        return;
    }
    // Several links and no default route: the user says which.
    QMenu choice(window_.window);
    choice.setObjectName(QStringLiteral("MyNetworkChoice1"));
    for (const OwnNetwork &network : networks) {
        QAction *item = choice.addAction(tr("%1 on %2")
                                             .arg(QString::fromStdString(network.text()),
                                                  QString::fromStdString(network.interfaceName)));
        connect(item, &QAction::triggered, this, [fill, network] { fill(network); });
    }
    choice.exec(window_.start->mapToGlobal(QPoint(0, window_.start->height())));
}

void DevicePane::tellMyNetwork()
{
    if (!window_.start->text().isEmpty() || !window_.end->text().isEmpty())
        return;
    const std::vector<OwnNetwork> networks = myNetworks(ownNetworks(), defaultRoute());
    if (networks.size() == 1)
        window_.tell(tr("This machine is on %1: Ctrl+M fills the boxes with its hosts")
                         .arg(QString::fromStdString(networks.front().text())));
    else if (networks.size() > 1)
        window_.tell(tr("This machine is on %1 networks: Ctrl+M offers each").arg(networks.size()));
}

void DevicePane::exportList()
{
    if (!saveDialog_) {
        saveDialog_ = new QFileDialog(window_.window);
        saveDialog_->setObjectName(QStringLiteral("SaveDevicesDialog1"));
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setOptions(QFileDialog::DontUseNativeDialog);
        saveDialog_->setNameFilter(tr("Comma Separated (*.csv)"));
        saveDialog_->setDefaultSuffix(QStringLiteral("csv"));
    }
    if (saveDialog_->exec() != QDialog::Accepted || saveDialog_->selectedFiles().isEmpty())
        return;
    const QString path = saveDialog_->selectedFiles().constFirst();
    model_->showChanges();
    exports_->start(
        path, devicesExport(QFile::encodeName(path).toStdString(), model_->devices().records()));
}
