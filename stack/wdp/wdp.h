// WDP over UDP: a datagram is one WDP unit. Received datagrams go up with
// their sender as a peer; PDUs go down to a peer.
#pragma once

#include "stack/core/stack_objects.h"
#include "stack/wdp/udp_socket.h"
#include "stack/wsp/octets.h"

class WDP : public CUDPSocket {
 public:
  using CUDPSocket::CUDPSocket;
  ~WDP() override = default;

  void OnDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port) override;
  // Called on the listen thread for every datagram, with its own copy.
  virtual void OnWdpPdu(const PeerAddress& peer, octets& pdu) = 0;

  // `shown` (or null): what the log shows in place of the PDU, of its length.
  void Send(const PeerAddress& peer, const octets& pdu, const octets* shown = nullptr);
};
