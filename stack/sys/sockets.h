// Socket helpers of the stack: opening, name look-up, waiting with time-outs
// and sending within a time budget. Results are 0 or Winsock error numbers.
#pragma once

#include <cstdint>

#include "platform/net/winsock.h"
#include "stack/sys/threads.h"

int SocketLibraryStart();
int SocketLibraryStop();
bool SocketLibraryStarted();

// An IPv4 UDP (datagram) or TCP socket with SO_REUSEADDR, bound to the dotted
// address (any when null or empty) and port (any when null or 0); the bound
// port is stored back. INVALID_SOCKET on failure.
SOCKET SocketOpen(const char* localAddress, std::uint16_t* port, bool datagram);
// An IPv4 TCP socket to connect out with: bound to the dotted address (any
// port) when one is given, else left for connect to bind. INVALID_SOCKET on
// failure.
SOCKET SocketOpenClient(const char* localAddress);
// The port the socket is bound to; 0 while it is not bound.
std::uint16_t SocketLocalPort(SOCKET s);
// The first IPv4 address of the name as dotted text (room for 16 characters).
int ResolveHost(const char* name, char* dotted);
int WaitSocket(SOCKET s, bool forWriting, DWORD milliseconds);
int RecvTimeout(SOCKET s, DWORD milliseconds, void* buffer, int* size);
int SendAll(SOCKET s, const void* data, int length);
int SendOnce(SOCKET s, const void* data, int length, int* sent);
int SendAllTimeout(SOCKET s, const void* data, int length, DWORD budgetMs);
int SendAllOpt(SOCKET s, const void* data, int length, DWORD milliseconds);
int SendOnceOpt(SOCKET s, const void* data, int length, int* sent, DWORD milliseconds);
int SetNonBlocking(SOCKET s, bool on);
int SocketError(SOCKET s);
int ConnectTimeout(SOCKET s, const sockaddr* address, socklen_t length, DWORD milliseconds);

// A budget of 0 never runs out. Otherwise answers 10060 once the time since
// `start` has used up the budget, else deducts it and moves `start` to now.
int ElapsedBudget(DWORD* start, DWORD* budgetMs);
