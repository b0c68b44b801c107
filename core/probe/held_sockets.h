#pragma once

// Raw and packet sockets opened while this process could open them, held for a job that goes
// on after it gave up its capabilities: the probe program opens every socket its job needs,
// then drops CAP_NET_RAW before it reads a single packet. A socket of a held kind opened
// afterwards is a copy of the held one (the same socket, a descriptor of its own); any other
// still needs the capability, and without it is refused as ever.
namespace held_sockets {

// Takes over fd, already set up as its kind needs; one of a kind already held stays.
void holdRawIcmp(int fd);
void holdPacket(int interfaceIndex, int fd);

// A new descriptor of the held socket, or -1 when none is held.
int rawIcmpCopy();
int packetCopy(int interfaceIndex);

} // namespace held_sockets
