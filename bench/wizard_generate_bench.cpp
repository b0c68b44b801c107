// The batch wizard's Generate for a large range, or the reference it is measured against:
// the same text put into the same kind of text area with one setPlainText. Prints
// key=value lines:
//   seconds          until the text area holds every line
//   longest_gap_ms   the longest pause of a 10 ms heartbeat on the user-interface thread
//   lines            the lines in the text area
//
//   bench_wizard_generate generate|reference FIRST LAST

#include "bench/heartbeat.h"
#include "tests/ui/form_driver.h"
#include "ui/dialogs/batchWiz.h"

#include <QApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstring>

namespace {

const char *const Command = "ping";
const char *const Switches = "-n 1 -w 50";

struct Outcome
{
    double seconds = 0;
    double longestGapMs = 0;
    QPlainTextEdit *area = nullptr;
};

// Clicks "Generate", says Yes to the question that large ranges get, and lets the progress
// dialog run until it goes away.
Outcome runGenerate(TForm2 &wizard)
{
    Outcome outcome;
    outcome.area = child<QPlainTextEdit>(wizard, "Memo1");
    DialogWatcher dialogs;
    dialogs.answerNext([](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    dialogs.answerNext([](QDialog *) {}); // the progress dialog: let it run

    Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(child<QPushButton>(wizard, "bGo"), Qt::LeftButton);
    if (auto *progress = wizard.findChild<QProgressDialog *>()) {
        QEventLoop untilDone;
        QObject::connect(progress, &QObject::destroyed, &untilDone, &QEventLoop::quit);
        untilDone.exec();
    }
    outcome.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    heartbeat.stop();
    outcome.longestGapMs = heartbeat.longestGapMs();
    return outcome;
}

// A text area set up like the wizard's, in a window of the wizard's size.
Outcome runSetPlainText(QWidget &window, const QString &text)
{
    Outcome outcome;
    auto *area = new QPlainTextEdit(&window);
    area->setGeometry(0, 81, 386, 212);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setTabChangesFocus(true);
    outcome.area = area;
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    area->setPlainText(text);
    QCoreApplication::processEvents(); // what it set off: the layout and the repaint
    outcome.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    outcome.longestGapMs = outcome.seconds * 1e3;
    return outcome;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet 2.0"));
    const bool generate = argc == 4 && std::strcmp(argv[1], "generate") == 0;
    const bool reference = argc == 4 && std::strcmp(argv[1], "reference") == 0;
    const auto range = argc == 4 ? parseAddressRange(argv[2], argv[3]) : std::nullopt;
    const auto count = range ? addressCount(*range) : std::nullopt;
    if ((!generate && !reference) || !count) {
        std::fprintf(stderr, "usage: %s generate|reference FIRST LAST\n", argv[0]);
        return 2;
    }

    TForm2 wizard(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), *range);
    QWidget plainWindow;
    plainWindow.setFont(QFont(QStringLiteral("Tahoma"), 8));
    plainWindow.resize(386, 293);
    QWidget &window = generate ? static_cast<QWidget &>(wizard) : plainWindow;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    Outcome outcome;
    if (generate) {
        outcome = runGenerate(wizard);
    } else {
        const QString text = QString::fromStdString(batchText(Command, Switches, *range));
        outcome = runSetPlainText(plainWindow, text);
    }

    const QTextDocument *document = outcome.area->document();
    const qint64 lines = document->blockCount();
    if (lines != static_cast<qint64>(*count) + 2 ||
        document->firstBlock().text() != QStringLiteral("echo off") ||
        document->lastBlock().text() != QStringLiteral("pause") ||
        document->findBlockByNumber(1).text() !=
            QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(Command), QLatin1String(argv[2]), QLatin1String(Switches))) {
        std::fprintf(stderr, "incomplete text: %lld lines for %llu addresses\n",
                     static_cast<long long>(lines), static_cast<unsigned long long>(*count));
        return 1;
    }
    std::printf("seconds=%.6f\nlongest_gap_ms=%.3f\nlines=%lld\n", outcome.seconds,
                outcome.longestGapMs, static_cast<long long>(lines));
    return 0;
}
