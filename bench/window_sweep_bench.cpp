// One range sweep through the real main window on the offscreen platform, as a user starts
// it: both lookups off, the range typed, "Quillet" clicked. Meanwhile the user scrolls the
// table and the log to the top and back to the end, again and again. Runs until the window
// is idle again, checks that every line and row arrived, and prints key=value lines:
//   seconds          from the click until the window was idle again
//   longest_gap_ms   the longest pause of a 10 ms heartbeat on the user-interface thread
//   startup_peak_kb  peak resident memory right after start-up
//   peak_kb          peak resident memory at the end of the sweep
//
//   device_rows      (with "devices") the rows of the device list at the end
//
//   bench_window_sweep FIRST LAST [devices]
//
// With "devices" the device list is open too, sorted by address from the highest down, so
// that every new device goes in at the top of what it shows, and the user scrolls it as well.

#include "bench/heartbeat.h"
#include "bench/peak_memory.h"
#include "tests/ui/form_driver.h"
#include "ui/main_window/Unit1.h"

#include <QApplication>
#include <QEventLoop>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Ends an event loop once a button becomes enabled.
class EnabledWatch : public QObject
{
public:
    EnabledWatch(QWidget *button, QEventLoop &loop) : button_(button), loop_(loop)
    {
        button_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == button_ && event->type() == QEvent::EnabledChange && button_->isEnabled())
            loop_.quit();
        return false;
    }

private:
    QWidget *button_;
    QEventLoop &loop_;
};

// Every ScrollIntervalMs moves the table's and the log's scroll bars to the top, and the next
// time back to the end, as a user who looks at the first rows now and then.
class UserScrolling : public QObject
{
public:
    static constexpr int ScrollIntervalMs = 300;

    UserScrolling(QAbstractScrollArea *table, QAbstractScrollArea *log) : areas_{table, log}
    {
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { scroll(); });
    }

    void start() { timer_.start(ScrollIntervalMs); }
    void stop() { timer_.stop(); }

private:
    void scroll()
    {
        atTop_ = !atTop_;
        for (QAbstractScrollArea *area : areas_) {
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(atTop_ ? bar->minimum() : bar->maximum());
        }
    }

    std::array<QAbstractScrollArea *, 2> areas_;
    QTimer timer_;
    bool atTop_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet 2.0"));
    const bool withDevices = argc == 4 && std::strcmp(argv[3], "devices") == 0;
    if (argc != 3 && !withDevices) {
        std::fprintf(stderr, "usage: %s FIRST LAST [devices]\n", argv[0]);
        return 2;
    }
    const QString first = QString::fromLocal8Bit(argv[1]);
    const QString last = QString::fromLocal8Bit(argv[2]);
    const auto range = parseAddressRange(argv[1], argv[2]);
    const auto count = range ? addressCount(*range) : std::nullopt;
    if (!count) {
        std::fprintf(stderr, "not a range: %s to %s\n", argv[1], argv[2]);
        return 2;
    }

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QCoreApplication::processEvents();
    const std::uint64_t startupPeakKb = peakResidentKb();

    child<QAction>(form, "RetrieveMAC1")->trigger();
    child<QAction>(form, "RetrieveHOST")->trigger();
    typeRange(form, first, last);

    auto *bPing = child<QPushButton>(form, "bPing");
    auto *log = child<QPlainTextEdit>(form, "Memo1");
    auto *table = child<QAbstractItemView>(form, "ListView1");
    auto *devices = child<QTableView>(form, "DeviceList1");
    if (withDevices) {
        child<QAction>(form, "ShowDevices1")->trigger();
        devices->sortByColumn(0, Qt::DescendingOrder);
    }
    UserScrolling user(table, log);
    UserScrolling deviceUser(devices, devices);
    if (withDevices)
        deviceUser.start();
    QEventLoop untilIdle;
    EnabledWatch idleAgain(bPing, untilIdle);
    Heartbeat heartbeat;
    heartbeat.start();
    user.start();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(bPing, Qt::LeftButton);
    untilIdle.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    heartbeat.stop();
    user.stop();
    deviceUser.stop();
    const std::uint64_t peakKb = peakResidentKb();

    // Every address gives its sending line and its reply line, and a row for the answer.
    const QStringList lines = logLines(form);
    const QStringList rows = tableRows(form);
    const QString expectedLast = QStringLiteral("ICMP: Sending:56 bytes to (%1)").arg(last);
    if (lines.size() != 2 * static_cast<qsizetype>(*count) ||
        rows.size() != static_cast<qsizetype>(*count) || lines[lines.size() - 2] != expectedLast ||
        !lines.last().startsWith(QStringLiteral("ICMP: Received ")) ||
        !rows.last().startsWith(last + u'|')) {
        std::fprintf(stderr, "incomplete sweep: %lld lines and %lld rows for %llu addresses\n",
                     static_cast<long long>(lines.size()), static_cast<long long>(rows.size()),
                     static_cast<unsigned long long>(*count));
        return 1;
    }

    if (withDevices) {
        QTest::qWait(200); // the list takes its last rows at most this late
        std::printf("device_rows=%d\n", devices->model()->rowCount());
    }
    std::printf("seconds=%.6f\nlongest_gap_ms=%.3f\nstartup_peak_kb=%llu\npeak_kb=%llu\n", seconds,
                heartbeat.longestGapMs(), static_cast<unsigned long long>(startupPeakKb),
                static_cast<unsigned long long>(peakKb));
    return 0;
}
