#include "core/output/write_signals.h"

#include <csignal>
#include <initializer_list>

namespace {

void doNothing(int) {}

} // namespace

void quietWriteSignals()
{
    struct sigaction action
    {};
    action.sa_handler = doNothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGPIPE, SIGXFSZ})
        sigaction(signal, &action, nullptr);
}
