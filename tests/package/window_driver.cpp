// A Qt plugin that drives an installed Quillet from inside its own process, the way a
// user would, and prints what the window shows. Any user can make the program load such a
// plugin, which is why the program holds no capability: the plugin first prints what it
// could do with the program's privileges, "caps: PERMITTED EFFECTIVE" from /proc/self/status
// and "raw-socket: ..." and "packet-socket: ..." with the outcome of opening either. Loaded
// by name:
//   QT_PLUGIN_PATH=DIR quillet -platform offscreen -plugin "quilletdriver:sweep FIRST LAST"
//   QT_PLUGIN_PATH=DIR quillet -platform offscreen -plugin "quilletdriver:pinghost HOST"
// where DIR/generic holds the plugin. It prints "app-id: ID" and "window-icon: yes|no",
// "box: TEXT" for every message box (which it then closes), and once the window is idle
// again "row: IP|MAC|NAME" per results row and "log: LINE" per log line; then it ends the
// program (exit code 0, or 3 when the window never went back to idle).

#include <QAbstractItemView>
#include <QApplication>
#include <QGenericPlugin>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// What the process would let a plugin do on the network.
void printPrivileges()
{
    std::ifstream status("/proc/self/status");
    std::string line, permitted, effective;
    while (std::getline(status, line)) {
        if (line.rfind("CapPrm:", 0) == 0)
            permitted = line.substr(line.find_first_not_of(" \t", 7));
        else if (line.rfind("CapEff:", 0) == 0)
            effective = line.substr(line.find_first_not_of(" \t", 7));
    }
    print(QString::fromStdString("caps: " + permitted + " " + effective));
    const auto tryOpen = [](const char *what, int domain, int type, int protocol) {
        const int fd = socket(domain, type, protocol);
        const std::string outcome = fd >= 0 ? "opened" : std::strerror(errno);
        if (fd >= 0)
            close(fd);
        print(QString::fromStdString(std::string(what) + ": " + outcome));
    };
    tryOpen("raw-socket", AF_INET, SOCK_RAW, IPPROTO_ICMP);
    tryOpen("packet-socket", AF_PACKET, SOCK_RAW, htons(ETH_P_ARP));
}

template <typename T> T *findIn(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

class WindowDriver : public QObject
{
public:
    explicit WindowDriver(const QString &command) : command_(command.split(u' '))
    {
        connect(&tick_, &QTimer::timeout, this, &WindowDriver::step);
        tick_.start(20);
    }

private:
    // The main window once it is on screen: the one with the range button.
    static QWidget *mainWindow()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && findIn<QPushButton>(window, "bPing"))
                return window;
        return nullptr;
    }

    void step()
    {
        // A guard against a window that hangs, not a measurement: a sweep of a few
        // loopback addresses ends in well under a second.
        if (++ticks_ > 3000)
            finish(3);
        QWidget *window = mainWindow();
        if (!window)
            return;
        auto *bPing = findIn<QPushButton>(window, "bPing");
        if (!started_) {
            started_ = true;
            print(u"app-id: "_s + QGuiApplication::desktopFileName());
            print(u"window-icon: "_s + (QApplication::windowIcon().isNull() ? u"no"_s : u"yes"_s));
            printPrivileges();
            if (command_.value(0) == u"sweep" && command_.size() == 3) {
                QTest::keyClicks(findIn<QLineEdit>(window, "eSIP"), command_[1]);
                QTest::keyClicks(findIn<QLineEdit>(window, "eEIP"), command_[2]);
                QTest::mouseClick(bPing, Qt::LeftButton);
            } else if (command_.value(0) == u"pinghost" && command_.size() == 2) {
                // The click opens modal dialogs; they are answered by later ticks.
                QMetaObject::invokeMethod(
                    window,
                    [window] {
                        QTest::mouseClick(findIn<QPushButton>(window, "bPingHost"), Qt::LeftButton);
                    },
                    Qt::QueuedConnection);
                pingHost_ = true;
            } else {
                print(u"driver: unknown command: "_s + command_.join(u' '));
                finish(2);
            }
            return;
        }
        if (answerDialog())
            return;
        const bool idle = bPing->isEnabled() && !findIn<QPushButton>(window, "bStop")->isEnabled();
        if (!idle || (pingHost_ && !hostTyped_))
            return;
        printWindow(window);
        finish(0);
    }

    // Types the host into Ping Host's question and notes every message box.
    bool answerDialog()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            input->setTextValue(command_.value(1));
            input->accept();
            hostTyped_ = true;
            return true;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            print(u"box: "_s + box->text());
            box->accept();
            return true;
        }
        return modal != nullptr;
    }

    static void printWindow(QWidget *window)
    {
        // Read through the view's model, whatever kind of view the table is.
        QAbstractItemModel *table = findIn<QAbstractItemView>(window, "ListView1")->model();
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->index(row, column).data().toString();
            print(u"row: "_s + cells.join(u'|'));
        }
        const QString log = findIn<QPlainTextEdit>(window, "Memo1")->toPlainText();
        for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts))
            print(u"log: "_s + line);
    }

    void finish(int code)
    {
        tick_.stop();
        QCoreApplication::exit(code);
    }

    QStringList command_;
    QTimer tick_;
    int ticks_ = 0;
    bool started_ = false;
    bool pingHost_ = false;
    bool hostTyped_ = false;
};

} // namespace

class WindowDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_driver.json")

public:
    QObject *create(const QString &, const QString &arguments) override
    {
        return new WindowDriver(arguments);
    }
};

#include "window_driver.moc"
