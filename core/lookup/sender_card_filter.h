#pragma once

#include "core/lookup/mac_text.h"

// Lets a socket take only the datagrams that came in an Ethernet frame from the card given:
// a classic socket filter, which needs no privilege, compares the frame's source address and
// drops everything else before it is queued, also what came on a link without such a header.
// Attach it before the socket sends, so that nothing came before it. False when the kernel
// refused it; the socket then takes everything.
bool takeOnlyFromCard(int socket, const CardAddress &card);
