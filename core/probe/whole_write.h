#pragma once

#include <string_view>

// Writes all of bytes to a socket or pipe: on after a partial write, again after a signal
// interrupted one. False on any other error, with errno set. A socket whose reader has gone
// ends the write with EPIPE and no SIGPIPE; a pipe's raises SIGPIPE, which its program
// ignores if it writes to pipes.
bool writeWhole(int descriptor, std::string_view bytes);
