#pragma once

// The hostile host's ARP side (see hostile_modes.h): answers ARP requests on the interface
// with the given name with forged, late, cut or flooding replies, on a thread of its own.
// Exits the process when its packet socket cannot be opened.
void startHostileArp(const char *interfaceName);
