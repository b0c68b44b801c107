// What the window tells while a stopped sweep's worker finishes its last echo, and how the
// status line fits the window, against the hosts of the network lab.
#include "tests/lab/lab_hosts.h"
#include "tests/ui/form_driver.h"
#include "tests/ui/ui_test_main.h"
#include "ui/main_window/Unit1.h"
#include "ui/widgets/ElidedLabel.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Every text the status line shows while it lives, each once, in order.
class StatusRecorder : public QObject
{
public:
    explicit StatusRecorder(TForm1 &form) : label_(statusLabel(form))
    {
        timer_.callOnTimeout(this, &StatusRecorder::note);
        timer_.start(20);
    }
    QStringList seen;

private:
    void note()
    {
        const QString text = label_->text();
        if (seen.isEmpty() || seen.constLast() != text)
            seen << text;
    }
    ElidedLabel *label_;
    QTimer timer_;
};

const QString sendingToSilent = u"ICMP: Sending:56 bytes to (198.18.0.3)"_s;

// A sweep of the silent host and the vacant address at a time-out of 3 s, stopped in its
// first echo.
void stopInAnEcho(TForm1 &form)
{
    enterTimeout(form, 3000);
    typeRange(form, QLatin1String(lab::SilentHost), QLatin1String(lab::Vacant));
    give(form, u"bPing"_s);
    QTRY_VERIFY(logLines(form).contains(sendingToSilent));
    give(form, u"bStop"_s);
}

const QRegularExpression finishing(u"^Finishing the stopped sweep's last echo, up to [1-3] s$"_s);

bool anyMatches(const QStringList &texts, const QRegularExpression &pattern)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString &text) { return pattern.match(text).hasMatch(); });
}

} // namespace

class TestStopWait : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!lab::present())
            QSKIP("needs the network lab");
    }

    // Ping Host right after Stop waits for the stopped echo, says so, and then pings.
    void pingHostAfterStopSaysWhatItWaitsFor()
    {
        TForm1 form;
        QVERIFY(show(form));
        stopInAnEcho(form);
        StatusRecorder status(form);
        DialogWatcher dialogs;
        dialogs.answerNext(enterText(QLatin1String(lab::EchoHost), true));
        give(form, u"bPingHost"_s);
        QTRY_VERIFY_WITH_TIMEOUT(isEnabled(form, "bPingHost"), 10000);
        QTRY_VERIFY(logLines(form).contains(u"Found: echo-host.lab.test"_s));
        QVERIFY2(anyMatches(status.seen, finishing), qPrintable(status.seen.join(u" | "_s)));
        // The stopped echo ended first, then the single one was sent.
        const QStringList log = logLines(form);
        QCOMPARE(log.indexOf(u"ICMP: Cannot ping host: Status = 0"_s), 1);
        QCOMPARE(log.indexOf(u"ICMP: Sending:56 bytes to (198.18.0.2)"_s), 2);
        QTRY_VERIFY(statusLabel(form)->text().isEmpty());
    }

    // A sweep started right after Stop says what it waits for rather than "0 of 2".
    void sweepAfterStopSaysWhatItWaitsFor()
    {
        TForm1 form;
        QVERIFY(show(form));
        stopInAnEcho(form);
        typeRange(form, QLatin1String(lab::Client), QLatin1String(lab::EchoHost));
        StatusRecorder status(form);
        give(form, u"bPing"_s);
        QVERIFY2(finishing.match(statusLabel(form)->text()).hasMatch(),
                 qPrintable(statusLabel(form)->text()));
        QTRY_VERIFY_WITH_TIMEOUT(!isEnabled(form, "bStop"), 10000);
        QTRY_COMPARE(statusLabel(form)->text().section(u" in "_s, 0, 0), u"2 addresses"_s);
        QVERIFY2(!anyMatches(status.seen, QRegularExpression(u"^0 of"_s)),
                 qPrintable(status.seen.join(u" | "_s)));
    }

    // At the window's own width the running line keeps the time left, and loses whole parts
    // only; the tooltip has it all.
    void theRunningLineKeepsTheTimeLeftAtTheDefaultWidth()
    {
        TForm1 form;
        QVERIFY(show(form));
        enterTimeout(form, 300);
        typeRange(form, QLatin1String(lab::Client), u"198.18.0.40"_s);
        give(form, u"bPing"_s);
        ElidedLabel *label = statusLabel(form);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().endsWith(u" left"_s), 8000);
        // As the desktop's font sets it, and at twice that size, where it cannot fit whole.
        for (const qreal scale : {1.0, 2.0}) {
            QFont font = label->font();
            font.setPointSizeF(font.pointSizeF() * scale);
            label->setFont(font);
            const QString shown = label->shownText();
            QVERIFY2(shown.endsWith(u" left"_s), qPrintable(shown));
            QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
            QCOMPARE(label->toolTip(), label->text());
            if (scale > 1.0) {
                // Too narrow for the whole: whole parts went, never a part of a number.
                QVERIFY2(shown != label->text(), qPrintable(shown));
                const QStringList parts = label->text().split(u" \u00b7 "_s);
                for (const QString &part : shown.split(u" \u00b7 "_s))
                    QVERIFY2(parts.contains(part), qPrintable(shown));
            }
        }
        give(form, u"bStop"_s);
    }
};

QUILLET_UI_TEST_MAIN(TestStopWait)
#include "tst_stopwait.moc"
