#include "stack/wdp/wdp.h"

void WDP::OnDatagram(const std::uint8_t* data, std::size_t length, const char* address, std::uint16_t port) {
  const PeerAddress peer(address, port);
  octets pdu(data, length);
  OnWdpPdu(peer, pdu);
}

void WDP::Send(const PeerAddress& peer, const octets& pdu, const octets* shown) {
  SendTo(pdu.Data(), pdu.Size(), peer.host, peer.port, shown != nullptr ? shown->Data() : nullptr);
}
