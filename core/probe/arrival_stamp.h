#pragma once

#include <sys/socket.h>

#include <chrono>

// The kernel's receive time of what a socket hands over, so that a reader that was held up
// judges each datagram or frame by when it came, not when it was read.

// Asks the kernel to stamp everything the socket receives. False with errno set on failure.
bool stampArrivals(int fd);

// When a received message came, from its stamp among the message's control data: the stamp
// is on the wall clock, so its age is taken from the wall clock and counted back from the
// steady clock. Without a stamp the message counts as just come.
std::chrono::steady_clock::time_point arrivalTime(msghdr &message);
