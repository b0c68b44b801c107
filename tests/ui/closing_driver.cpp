// The program as its main() runs it, with its window brought where a test cannot bring it
// from outside: a sweep or a Ping Host waiting on the lab's silent host at the largest
// time-out the program accepts. Then it prints "waiting" and, as its second argument says,
// closes the window itself ("close" as the close box does, "exit" by File > Exit) or leaves
// the end to a signal from the test ("signal").
//
//   closing_driver sweep|ping close|exit|signal
#include "tests/lab/lab_hosts.h"
#include "tests/ui/form_driver.h"
#include "ui/main_window/ProgramEnd.h"
#include "ui/main_window/Unit1.h"

#include <QtWidgets>

#include <cstdio>
#include <limits>
#include <optional>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    const QString command = args[1];
    const QString ending = args[2];

    TForm1 form;
    closeOnTerminationSignals(form);
    form.show();
    std::optional<DialogWatcher> dialogs; // made after the time-out's own

    QTimer::singleShot(0, &form, [&] {
        enterTimeout(form, std::numeric_limits<int>::max());
        typeRange(form, QLatin1String(lab::SilentHost), QLatin1String(lab::SilentHost));
        if (command == u"ping"_s) {
            dialogs.emplace();
            dialogs->answerNext(enterText(QLatin1String(lab::SilentHost), true));
            child<QPushButton>(form, "bPingHost")->click();
        } else {
            child<QPushButton>(form, "bPing")->click();
        }
    });
    QTimer waitingForEcho;
    waitingForEcho.callOnTimeout([&] {
        if (!logLines(form).contains(u"ICMP: Sending:56 bytes to (198.18.0.3)"_s))
            return;
        waitingForEcho.stop();
        std::puts("waiting");
        std::fflush(stdout);
        if (ending == u"close"_s)
            form.close();
        else if (ending == u"exit"_s)
            child<QAction>(form, "Exit1")->trigger();
    });
    waitingForEcho.start(20);
    endProcess(QApplication::exec());
}
