#pragma once

// Makes the signals that a failed write sends end no thread's work and no process: SIGPIPE
// (a pipe or socket whose reader has gone, also a name server's connection inside the
// resolver) and SIGXFSZ (the file-size limit). Each gets a handler that does nothing, so
// the write fails with EPIPE or EFBIG and the program reports it. Unlike ignoring them, a
// handler is not passed on to the programs this one starts. Call once, at start-up.
void quietWriteSignals();
