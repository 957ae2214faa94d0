// Two connected loopback UDP sockets: a byte sent on the first wakes a thread
// waiting on the second.
#pragma once

#include "platform/net/winsock.h"

struct WakePair {
  SOCKET send = INVALID_SOCKET;
  SOCKET wait = INVALID_SOCKET;
};

// 0, or -1 when the pair cannot be made (nothing stays open).
int MakeWakePair(WakePair* pair);
void CloseWakePair(WakePair* pair);
