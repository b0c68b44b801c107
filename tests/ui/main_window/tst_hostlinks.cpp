// The commands that reach this machine's links, in the network lab: Wake Up broadcasts the
// magic packet onto the host's link, and Ctrl+M fills the address boxes with this machine's
// own network, or offers each where there are several and no default route. Real sweeps fill
// the device list, which a saved sweep keeps.
#include "tests/ui/form_driver.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"

#include <QtTest>
#include <QtWidgets>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A card's listener on the Wake-on-LAN port of every link of the lab's client.
class WakeListener
{
public:
    WakeListener()
    {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(socket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(9);
        bound_ = bind(socket_, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0;
    }
    ~WakeListener() { close(socket_); }
    bool bound() const { return bound_; }

    struct Packet
    {
        QByteArray bytes;
        QString to; // the address it was sent to
    };
    // The next packet within a few seconds; nothing when none came.
    std::optional<Packet> next()
    {
        if (!QTest::qWaitFor(
                [this] {
                    pollfd readable{socket_, POLLIN, 0};
                    return poll(&readable, 1, 0) == 1;
                },
                5000))
            return std::nullopt;
        char bytes[512];
        char control[256];
        iovec part{bytes, sizeof bytes};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = recvmsg(socket_, &message, 0);
        if (size < 0)
            return std::nullopt;
        Packet packet{QByteArray(bytes, static_cast<qsizetype>(size)), {}};
        for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
                packet.to = QString::fromLatin1(text);
            }
        }
        return packet;
    }

private:
    int socket_ = -1;
    bool bound_ = false;
};

bool runIp(const QStringList &arguments)
{
    return QProcess::execute(u"ip"_s, arguments) == 0;
}

// Chooses an item of the menu that pops up next, by its text.
void chooseInNextPopup(const QString &text, QStringList *offered)
{
    QTimer::singleShot(0, qApp, [text, offered] {
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *item : menu->actions()) {
            *offered << item->text();
            if (item->text() == text) {
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

// Every row of the device list as its view shows it, every column, cells joined by "|".
QStringList deviceRows(TForm1 &form)
{
    const QAbstractItemModel *list = child<QTableView>(form, "DeviceList1")->model();
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells << list->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestHostLinks : public QObject
{
    Q_OBJECT

private slots:
    void wakeUpBroadcastsTheMagicPacketOntoTheHostsLink()
    {
        WakeListener card;
        QVERIFY(card.bound());
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"198.18.3.7"_s, u"02-1A-00-00-03-07"_s, u"Unknown"_s}));
        auto *table = child<QTableView>(form, "ListView1");
        table->setCurrentIndex(table->model()->index(0, 0));
        table->findChild<QAction *>(u"WakeUp1"_s)->trigger();

        const auto packet = card.next();
        QVERIFY2(packet, qPrintable(statusLabel(form)->text()));
        QByteArray expected(6, '\xFF');
        for (int i = 0; i < 16; ++i)
            expected += QByteArray::fromHex("021A00000307");
        QCOMPARE(packet->bytes, expected);
        QCOMPARE(packet->to, u"198.18.3.255"_s);
        QVERIFY2(statusLabel(form)->text().contains(u"198.18.3.255"_s),
                 qPrintable(statusLabel(form)->text()));

        // A host on none of this machine's links gets nothing, and the line says why.
        QVERIFY(addRow(form, {u"198.19.9.9"_s, u"02-1A-00-00-09-09"_s, u"Unknown"_s}));
        table->setCurrentIndex(table->model()->index(1, 0));
        table->findChild<QAction *>(u"WakeUp1"_s)->trigger();
        QVERIFY2(statusLabel(form)->text().contains(u"no link"_s),
                 qPrintable(statusLabel(form)->text()));
    }

    // A real sweep's rows become devices, with their cards and names, and the next sweep
    // finds the same devices again rather than adding rows.
    void sweepsFillTheDeviceList()
    {
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(sweepAndWait(form, u"198.18.0.1"_s, u"198.18.0.5"_s));
        const QAbstractItemModel *list = child<QTableView>(form, "DeviceList1")->model();
        const auto rows = [list] {
            QStringList found;
            for (int row = 0; row < list->rowCount(); ++row) {
                QStringList cells;
                for (const int column : {0, 1, 3, 5})
                    cells << list->index(row, column).data().toString();
                found << cells.join(u'|');
            }
            return found;
        };
        const QStringList swept{
            u"198.18.0.1|02-1A-00-00-00-01|client.lab.test|answers ping"_s,
            u"198.18.0.2|02-1A-2B-3C-4D-5E|echo-host.lab.test|answers ping"_s,
            u"198.18.0.5|02-1A-00-00-00-05||answers ping"_s,
        };
        QTRY_VERIFY2(rows() == swept, qPrintable(rows().join(u" / "_s)));
        // 198.18.0.5 is not in the second sweep's range: it is not gone.
        QVERIFY(sweepAndWait(form, u"198.18.0.1"_s, u"198.18.0.4"_s));
        QVERIFY(child<QTableView>(form, "ListView1")->model()->rowCount() == 5);
        QTRY_VERIFY2(rows() == swept, qPrintable(rows().join(u" / "_s)));
    }

    // A sweep's devices, with the round trips of those that answered the echo and none for the
    // one that answered only ARP, saved from one window open in another as they were.
    void aSavedSweepOpensInAFreshWindow()
    {
        TempFolder folder;
        QStringList swept;
        {
            TForm1 form;
            QVERIFY(show(form));
            child<QAction>(form, "ShowArpOnly1")->trigger();
            QVERIFY(sweepAndWait(form, u"198.18.0.1"_s, u"198.18.0.5"_s));
            QTRY_COMPARE(deviceRows(form).size(), 4);
            swept = deviceRows(form);
            const QRegularExpression milliseconds(u"^\\d+ ms$"_s);
            for (const QString &row : swept) {
                const QStringList cells = row.split(u'|');
                QCOMPARE(cells.size(), 9);
                const bool onlyArp = cells[0] == u"198.18.0.3"_s;
                QCOMPARE(cells[5], onlyArp ? u"answers only ARP"_s : u"answers ping"_s);
                QVERIFY2(onlyArp ? cells[8].isEmpty() : milliseconds.match(cells[8]).hasMatch(),
                         qPrintable(row));
            }
            QVERIFY2(swept[1].startsWith(u"198.18.0.2|02-1A-2B-3C-4D-5E|"_s) &&
                         swept[1].contains(u"|echo-host.lab.test|resolver|"_s),
                     qPrintable(swept[1]));
            DialogWatcher dialogs;
            dialogs.answerNext(saveAs(folder.path(u"lan"_s)));
            give(form, u"SaveSweep1"_s);
            QCOMPARE(dialogs.boxes.size(), 0);
        }
        TForm1 fresh;
        QVERIFY(show(fresh));
        DialogWatcher dialogs;
        dialogs.answerNext(saveAs(folder.path(u"lan.sqlite"_s)));
        give(fresh, u"OpenSweep1"_s);
        QCOMPARE(dialogs.boxes.size(), 0);
        QTRY_COMPARE(deviceRows(fresh), swept);
        QVERIFY(child<QWidget>(fresh, "DeviceWindow1")->isVisible());
        // The table and the log are the user's: opening leaves them empty.
        QCOMPARE(tableRows(fresh), QStringList());
    }

    // Ping Again pings the row's address as Ping Host does, without asking for it.
    void pingAgainGoesThePingHostWay()
    {
        TForm1 form;
        QVERIFY(show(form));
        QVERIFY(addRow(form, {u"198.18.0.2"_s, u"02-1A-2B-3C-4D-5E"_s, u"echo-host.lab.test"_s}));
        auto *table = child<QTableView>(form, "ListView1");
        table->setCurrentIndex(table->model()->index(0, 0));
        DialogWatcher dialogs;
        table->findChild<QAction *>(u"PingAgain1"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 2, 10000);
        QTRY_VERIFY(isEnabled(form, "bPingHost"));
        QCOMPARE(dialogs.titles, QStringList());
        QCOMPARE(table->model()->index(1, 0).data().toString(), u"198.18.0.2"_s);
        const QStringList log = logLines(form);
        QVERIFY2(log.size() >= 2 && log[0].startsWith(u"ICMP: Sending"_s) &&
                     log[0].contains(u"198.18.0.2"_s),
                 qPrintable(log.join(u" / "_s)));
    }

    void myNetworkOffersEachLinkElseTakesTheDefaultRoutes()
    {
        TForm1 form;
        QVERIFY(show(form));
        // Several links and no default route: the status line and Ctrl+M offer each.
        QVERIFY2(statusLabel(form)->text().contains(u"Ctrl+M"_s),
                 qPrintable(statusLabel(form)->text()));
        QStringList offered;
        chooseInNextPopup(u"198.18.3.0/24 on lab1"_s, &offered);
        QTest::keyClick(&form, Qt::Key_M, Qt::ControlModifier);
        QVERIFY2(offered.contains(u"198.18.0.0/24 on lab0"_s), qPrintable(offered.join(u"|"_s)));
        QCOMPARE(child<QLineEdit>(form, "eSIP")->text(), u"198.18.3.1"_s);
        QCOMPARE(child<QLineEdit>(form, "eEIP")->text(), u"198.18.3.254"_s);

        // With a default route, its link's network, at once.
        QVERIFY(runIp({u"route"_s, u"add"_s, u"default"_s, u"via"_s, u"198.18.0.254"_s}));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        typeRange(form, QString(), QString());
        QVERIFY2(statusLabel(form)->text().contains(u"198.18.0.0/24"_s),
                 qPrintable(statusLabel(form)->text()));
        QTest::keyClick(&form, Qt::Key_M, Qt::ControlModifier);
        QVERIFY2(child<QLineEdit>(form, "eSIP")->text() == u"198.18.0.1"_s,
                 qPrintable(statusLabel(form)->text()));
        QCOMPARE(child<QLineEdit>(form, "eEIP")->text(), u"198.18.0.254"_s);
        QVERIFY(runIp({u"route"_s, u"del"_s, u"default"_s}));
    }
};

QUILLET_UI_TEST_MAIN(TestHostLinks)
#include "tst_hostlinks.moc"
