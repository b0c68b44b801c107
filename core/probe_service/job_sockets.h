#pragma once

#include "core/probe_link/probe_messages.h"

// The probe program's privilege, kept only as long as its job needs it: every raw socket the
// job may use is opened first (the ICMP socket, and for a sweep a packet socket on each local
// link its range reaches), then every capability goes, permitted ones too, before a single
// packet is read or any answer from the network parsed. A link that the job meets later
// (a route that came up meanwhile) is left to the kernel's own ARP.
//
// False when the capabilities could not be given up; the job must not run then.
bool holdJobSocketsThenDropCapabilities(const probe_link::Job &job);
