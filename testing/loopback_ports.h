// The fixed UDP ports of WAP (the gateway's 9200 and 9201, the push port
// 2948) for tests that need them: a loopback address of the test's own on
// which they are free, since a gateway or push listener the machine runs
// may hold them on 127.0.0.1; and the ports of 127.0.0.1 held for a while,
// as such a gateway would hold them, to show that a test does not need them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "platform/net/winsock.h"

// A socket bound to the address and port, or INVALID_SOCKET when either is taken.
inline SOCKET BindUdpPort(const std::string& address, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return s;
  if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
      bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// One of 127.0.0.2-127.255.255.254 on which every one of the ports is free
// (a moment ago); "" when none was found.
inline std::string OwnLoopbackAddress(std::initializer_list<std::uint16_t> ports) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> octet(0, 255);
  std::uniform_int_distribution<int> last(1, 254);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const std::string address = "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + "." +
                                std::to_string(last(random));
    if (address == "127.0.0.1") continue;
    bool free = true;
    for (std::uint16_t port : ports) {
      const SOCKET s = BindUdpPort(address, port);
      free = free && s != INVALID_SOCKET;
      if (s != INVALID_SOCKET) closesocket(s);
    }
    if (free) return address;
  }
  return "";
}

// Holds the UDP ports of 127.0.0.1 for the life of the object; a port that
// something else holds already stays held by it.
class HeldLoopbackPorts {
 public:
  explicit HeldLoopbackPorts(std::initializer_list<std::uint16_t> ports) {
    for (std::uint16_t port : ports) {
      const SOCKET s = BindUdpPort("127.0.0.1", port);
      if (s != INVALID_SOCKET) m_sockets.push_back(s);
    }
  }
  ~HeldLoopbackPorts() {
    for (SOCKET s : m_sockets) closesocket(s);
  }
  HeldLoopbackPorts(const HeldLoopbackPorts&) = delete;
  HeldLoopbackPorts& operator=(const HeldLoopbackPorts&) = delete;

 private:
  std::vector<SOCKET> m_sockets;
};
