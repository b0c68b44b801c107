#pragma once

class QWidget;

// How the program ends. Once the main window is closed, the process ends at once: a worker
// still waiting for an echo's time-out or for the resolver is not waited for, since what it
// would hand over has no window left to go to.

// SIGTERM, SIGINT and SIGHUP (the desktop's log-out, kill, Ctrl+C or a closed terminal)
// close the window as its close box does, and end the event loop also when a dialog is
// open. Call once, after the application object is made.
void closeOnTerminationSignals(QWidget &window);

// After the event loop: ends the process with its exit code, without waiting for workers
// and without destroying the window. A process that a signal ended ends as killed by it.
[[noreturn]] void endProcess(int exitCode);
