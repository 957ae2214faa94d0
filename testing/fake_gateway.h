// A scripted stand-in for a WAP gateway on 127.0.0.1, for the cases a real
// gateway cannot be made to show: an invoke acknowledged but never answered,
// results that come back at once, and datagrams from a stranger's port.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/winsock.h"

// Whether the UDP port on 127.0.0.1 can be bound again (its socket is closed).
inline bool UdpPortReleased(std::uint16_t port, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    const bool free = bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    closesocket(s);
    if (free) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class FakeGateway {
 public:
  enum Behaviour {
    kRecordOnly,   // keeps every datagram, answers nothing
    kAnswerAtOnce, // WTP responder: ConnectReply, and a 200 Reply for every method
    kAckOnly,      // WTP responder: ConnectReply, and only an Ack for every method
    kRedirect,     // WTP responder: a permanent Redirect to 10.0.0.1:9201 for a Connect
    kSuspendOnce,  // as kAnswerAtOnce, but the first method is aborted with SUSPEND
  };

  explicit FakeGateway(Behaviour behaviour) : m_behaviour(behaviour) {
    m_socket = OpenSocket(&m_port);
    m_stranger = OpenSocket(&m_strangerPort);
    m_thread = std::thread([this] { Run(); });
  }
  ~FakeGateway() {
    m_stop = true;
    m_thread.join();
    closesocket(m_socket);
    closesocket(m_stranger);
  }
  FakeGateway(const FakeGateway&) = delete;
  FakeGateway& operator=(const FakeGateway&) = delete;

  std::uint16_t Port() const { return m_port; }
  std::uint16_t StrangerPort() const { return m_strangerPort; }

  // The next datagram received, with the port it came from.
  bool WaitDatagram(std::vector<std::uint8_t>* out, std::uint16_t* from, int timeoutMs = 5000) {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (!m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return !m_received.empty(); })) {
      return false;
    }
    *out = m_received.front().first;
    if (from != nullptr) *from = m_received.front().second;
    m_received.pop_front();
    return true;
  }
  void Send(const std::vector<std::uint8_t>& datagram, std::uint16_t port) { SendFrom(m_socket, datagram, port); }
  void SendAsStranger(const std::vector<std::uint8_t>& datagram, std::uint16_t port) {
    SendFrom(m_stranger, datagram, port);
  }
  int MethodsSeen() const { return m_methods; }

 private:
  static SOCKET OpenSocket(std::uint16_t* port) {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    *port = ntohs(local.sin_port);
    return s;
  }
  static void SendFrom(SOCKET s, const std::vector<std::uint8_t>& datagram, std::uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    peer.sin_port = htons(port);
    sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  }

  void Run() {
    std::vector<std::uint8_t> buffer(65536);
    while (!m_stop) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(m_socket, &readable);
      timeval wait{0, 50000};
      if (select(m_socket + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      const ssize_t n = recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
      if (n <= 0) continue;
      std::vector<std::uint8_t> datagram(buffer.begin(), buffer.begin() + n);
      const std::uint16_t from = ntohs(sender.sin_port);
      if (m_behaviour != kRecordOnly) Respond(datagram, from);
      {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_received.emplace_back(datagram, from);
      }
      m_changed.notify_all();
    }
  }

  // Answers WTP invokes (first octet type 1) as a responder.
  void Respond(const std::vector<std::uint8_t>& d, std::uint16_t from) {
    if (d.size() < 5 || ((d[0] >> 3) & 0x0F) != 1) return;
    const std::uint8_t tidHigh = static_cast<std::uint8_t>(d[1] | 0x80);
    const std::uint8_t tidLow = d[2];
    const std::uint8_t wsp = d[4];
    if (wsp == 0x01 && m_behaviour == kRedirect) {
      // Result: Redirect, permanent, port given, address 10.0.0.1.
      Send({0x16, tidHigh, tidLow, 0x03, 0x80, 0x44, 0x23, 0xF1, 10, 0, 0, 1}, from);
    } else if (wsp == 0x01) {
      // Result (GTR and TTR): ConnectReply, session id 1, no capabilities, no headers.
      Send({0x16, tidHigh, tidLow, 0x02, 0x01, 0x00, 0x00}, from);
    } else if (wsp == 0x40 || wsp == 0x60) {
      const bool first = m_methods++ == 0;
      if (m_behaviour == kSuspendOnce && first) {
        // Abort, by the user, reason SUSPEND: the gateway suspends the session.
        Send({0x21, tidHigh, tidLow, 0xE2}, from);
      } else if (m_behaviour == kAckOnly) {
        Send({0x18, tidHigh, tidLow}, from);
      } else {
        // Reply 200, headers length 1, text/plain, body "ok".
        Send({0x16, tidHigh, tidLow, 0x04, 0x20, 0x01, 0x83, 'o', 'k'}, from);
      }
    }
  }

  Behaviour m_behaviour;
  SOCKET m_socket = INVALID_SOCKET;
  SOCKET m_stranger = INVALID_SOCKET;
  std::uint16_t m_port = 0;
  std::uint16_t m_strangerPort = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_methods{0};
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::pair<std::vector<std::uint8_t>, std::uint16_t>> m_received;
};
