// The main window's controls: where each stands, how it looks and what it is named.
#include "ui/main_window/Unit1.h"

#include "ui/face/Artwork.h"
#include "ui/face/MakerWebAddress.h"
#include "ui/face/Palette.h"
#include "ui/main_window/KeyFilter.h"
#include "ui/main_window/SweepStatusLine.h"
#include "ui/results/ResultsModel.h"
#include "ui/widgets/ClickableLabel.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/Placement.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The window's design size: the client area below the menu bar, at 96 dpi.
constexpr int ClientWidth = 394;
constexpr int ClientHeight = 478;
constexpr int CommandStripHeight = 75;
constexpr int ResultsHeight = 180; // at start, and the least the splitter leaves it
constexpr int ActivityLeastHeight = 200;
constexpr int SplitterBarHeight = 3;
constexpr int HeaderStripHeight = 14;
constexpr int BannerHeight = 24;
// The export buttons keep this gap to the right edge of their region.
constexpr int ExportButtonRightGap = 10;
// The narrowest window leaves this much room right of the command strip's last button, as
// much as left of its first.
constexpr int CommandStripRightGap = 4;

// The coloured strip with the region's name across the top of a region; its text colour is
// fixed with its background, so that it reads on any desktop's colours.
QLabel *headerStrip(const char *name, const QString &text, const QColor &background,
                    const QColor &foreground)
{
    auto *strip = named(new QLabel(text), name);
    strip->setTextFormat(Qt::PlainText);
    strip->setFixedHeight(HeaderStripHeight);
    strip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    strip->setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    QPalette colours = strip->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, foreground);
    strip->setPalette(colours);
    strip->setAutoFillBackground(true);
    return strip;
}

QVBoxLayout *regionLayout(QWidget *region)
{
    // The panel's frame already keeps the contents one pixel in from its border.
    auto *layout = new QVBoxLayout(region);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

void TForm1::createLayout()
{
    setWindowTitle(QStringLiteral("Quillet - ") + MakerWebAddress);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    createMenus();

    auto *client = named(new QWidget, "ClientArea");
    auto *bands = regionLayout(client);
    bands->addWidget(createCommandStrip());
    Splitter1 = named(new QSplitter(Qt::Vertical), "Splitter1");
    Splitter1->setHandleWidth(SplitterBarHeight);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(createResults());
    Splitter1->addWidget(createActivity());
    // A taller window gives its extra height to the activity log.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes(
        {ResultsHeight, ClientHeight - CommandStripHeight - ResultsHeight - SplitterBarHeight});
    bands->addWidget(Splitter1, 1);
    setCentralWidget(client);

    // The regions in turn, each in the order of its own controls.
    const QList<QWidget *> tabOrder{eSIP,  eEIP,      bStop,  bClear, bPingHost, bBatch,
                                    bPing, ListView1, bEXcsv, Memo1,  bEXtxt,    Image1};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Below the client area, which keeps its design size: the window grows by the bar.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    sweepStatus_ = new SweepStatusLine(statusBar());

    int menuHeight = menuBar()->heightForWidth(ClientWidth);
    if (menuHeight < 0)
        menuHeight = menuBar()->sizeHint().height();
    resize(ClientWidth, menuHeight + ClientHeight + statusBar()->sizeHint().height());
}

void TForm1::createMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    const auto item = [](QMenu *menu, const char *name, const QString &text) {
        return named(menu->addAction(text), name);
    };

    File1 = named(menuBar()->addMenu(tr("&File")), "File1");
    ExportResults1 = item(File1, "ExportResults1", tr("Export Results"));
    ExportActivity1 = item(File1, "ExportActivity1", tr("Export Activity"));
    BatchWizard1 = item(File1, "BatchWizard1", tr("Batch Wizard"));
    N2 = named(File1->addSeparator(), "N2");
    Exit1 = item(File1, "Exit1", tr("Exit"));

    Options1 = named(menuBar()->addMenu(tr("&Options")), "Options1");
    Pingtimeout1 = item(Options1, "Pingtimeout1", tr("Edit Timeout"));
    N1 = named(Options1->addSeparator(), "N1");
    RetrieveMAC1 = item(Options1, "RetrieveMAC1", tr("Retrieve MAC"));
    RetrieveHOST = item(Options1, "RetrieveHOST", tr("Retrieve Hostname"));
    for (QAction *option : {RetrieveMAC1, RetrieveHOST}) {
        option->setCheckable(true);
        option->setChecked(true);
    }
    ShowArpOnly1 = item(Options1, "ShowArpOnly1", tr("Show Hosts That Ignore Ping"));
    ShowArpOnly1->setCheckable(true); // off: the table lists only hosts that answered an echo
    const QString arpOnlyTip =
        tr("List on-link hosts that answered ARP but not the echo, with their MAC");
    ShowArpOnly1->setStatusTip(arpOnlyTip);
    ShowArpOnly1->setToolTip(arpOnlyTip);
    N3 = named(Options1->addSeparator(), "N3");
    ParallelSweep1 = item(Options1, "ParallelSweep1", tr("Parallel Sweep"));
    ParallelSweep1->setCheckable(true); // off: one address at a time, as always
    const QString parallelTip = tr("Sweep many addresses at once: a /24 in about a second");
    ParallelSweep1->setStatusTip(parallelTip);
    ParallelSweep1->setToolTip(parallelTip);
    Options1->setToolTipsVisible(true);
    createWatchAndKeepItems();

    Help1 = named(menuBar()->addMenu(tr("&Help")), "Help1");
    Help2 = item(Help1, "Help2", tr("Help"));
    About1 = item(Help1, "About1", tr("About"));
}

QWidget *TForm1::createCommandStrip()
{
    MenuPan = named(new Panel, "MenuPan");
    MenuPan->setFixedHeight(CommandStripHeight);

    Label1 = placedLabel("Label1", tr("Start IP:"), 4, 1, MenuPan);
    Label2 = placedLabel("Label2", tr("End IP:"), 146, 1, MenuPan);
    Label3 = placedLabel("Label3", tr("to"), 130, 18, MenuPan);

    eSIP = named(new QLineEdit(MenuPan), "eSIP");
    eSIP->setGeometry(4, 15, 121, 21);
    eEIP = named(new QLineEdit(MenuPan), "eEIP");
    eEIP->setGeometry(144, 15, 121, 21);
    // The labels name their boxes, also for a screen reader.
    Label1->setBuddy(eSIP);
    Label2->setBuddy(eEIP);
    eSIP->setAccessibleName(tr("Start IP"));
    eEIP->setAccessibleName(tr("End IP"));
    for (QLineEdit *box : {eSIP, eEIP}) {
        box->setAccessibleDescription(tr("An IPv4 address such as 192.168.0.1"));
        filterKeys(box, &TForm1::IPValid);
        // Composed input (dead keys, input methods) would reach the box without a key
        // press, past the key filter.
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    bPing = placedButton("bPing", tr("Quillet"), {271, 15, 66, 21}, MenuPan);
    bStop = placedButton("bStop", tr("Stop"), {343, 15, 36, 21}, MenuPan);
    // The caption is the program's name; a screen reader says what the button does.
    bPing->setAccessibleName(tr("Start sweep"));
    bPing->setAccessibleDescription(tr("Sends an echo to every address from Start IP to End IP "
                                       "(Enter in either box)"));
    // Esc stops from anywhere in the window; a stopped button takes no shortcut.
    bStop->setShortcut(Qt::Key_Escape);
    bClear = placedButton("bClear", tr("Clear"), {4, 44, 121, 25}, MenuPan);
    bPingHost = placedButton("bPingHost", tr("Ping Host"), {131, 44, 121, 25}, MenuPan);
    bBatch = placedButton("bBatch", tr("Batch Wizard"), {258, 44, 121, 25}, MenuPan);
    // However narrow the window, every command stays whole.
    MenuPan->setMinimumWidth(MenuPan->childrenRect().right() + 1 + CommandStripRightGap);
    return MenuPan;
}

QWidget *TForm1::createResults()
{
    PanelResult = named(new Panel, "PanelResult");
    PanelResult->setMinimumHeight(ResultsHeight);
    auto *layout = regionLayout(PanelResult);

    Label4 = headerStrip("Label4", tr("  Results"), palette::SkyBlue, Qt::black);
    layout->addWidget(Label4);

    ListView1 = named(new QTableView, "ListView1");
    results_ = new ResultsModel({tr("IP Address"), tr("MAC Address"), tr("Hostname")}, ListView1);
    ListView1->setModel(results_);
    ListView1->setAccessibleName(tr("Results"));
    ListView1->setAccessibleDescription(tr("The hosts that answered: IP address, MAC address "
                                           "and host name"));
    ListView1->setSortingEnabled(false);
    // A plain list of rows: no grid, no row numbers, one line of text per row, Tab moves on
    // to the next control. A table view rather than a tree: it lays out only the rows it
    // shows, where a tree walks all of them whenever rows are added.
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->setTabKeyNavigation(false);
    QHeaderView *rows = ListView1->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(0);
    // The table takes the window's font only once it is placed in the window.
    rows->setDefaultSectionSize(QFontMetrics(font()).height());
    QHeaderView *header = ListView1->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->resizeSection(0, 108);
    header->resizeSection(1, 132);
    header->resizeSection(2, 138);
    layout->addWidget(ListView1, 1);

    bEXcsv = placedButton("bEXcsv", tr("Export CSV"), {309, 1, 75, 15}, PanelResult);
    bEXcsv->raise();
    PanelResult->keepAtRight(bEXcsv, ExportButtonRightGap);
    return PanelResult;
}

QWidget *TForm1::createActivity()
{
    PanelActivity = named(new Panel, "PanelActivity");
    PanelActivity->setMinimumHeight(ActivityLeastHeight);
    QPalette white = PanelActivity->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    PanelActivity->setPalette(white);
    PanelActivity->setAutoFillBackground(true);
    auto *layout = regionLayout(PanelActivity);

    LabelActivity = headerStrip("LabelActivity", tr("  Activity"), palette::SlateBlue, Qt::white);
    layout->addWidget(LabelActivity);

    Memo1 = named(new QPlainTextEdit, "Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the log for the next control instead of typing a tab.
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(tr("Activity log"));
    Memo1->setAccessibleDescription(tr("Every step of the sweeps and the single echoes"));
    layout->addWidget(Memo1, 1);

    Image1 = named(new ClickableLabel, "Image1");
    Image1->setFixedHeight(BannerHeight);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Image1->setPixmap(bannerPicture());
    // The banner's band goes on to the window's right edge, however wide the window.
    QPalette band = Image1->palette();
    band.setColor(QPalette::Window, palette::DeepSlate);
    Image1->setPalette(band);
    Image1->setAutoFillBackground(true);
    Image1->setAccessibleName(tr("Quillet Software banner"));
    Image1->setAccessibleDescription(tr("Opens the maker's web site"));
    layout->addWidget(Image1);

    bEXtxt = placedButton("bEXtxt", tr("Export TXT"), {309, 1, 75, 15}, PanelActivity);
    bEXtxt->raise();
    PanelActivity->keepAtRight(bEXtxt, ExportButtonRightGap);
    return PanelActivity;
}
