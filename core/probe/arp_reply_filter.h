#pragma once

#include <linux/filter.h>
#include <netinet/in.h>

#include <span>
#include <vector>

// A classic BPF program for a packet socket of type SOCK_DGRAM bound to ARP (the frame starts
// at the ARP body): keeps only ARP replies (operation 2) for Ethernet and IPv4 whose target
// address is one of ours, and drops everything else in the kernel, before it takes room in the
// socket's buffer. A segment's gratuitous announcements and requests never reach the program.
std::vector<sock_filter> arpReplyFilter(std::span<const in_addr> ourAddresses);
