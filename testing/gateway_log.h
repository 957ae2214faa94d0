// The log the hostile gateway (peers/hostile_gateway_peer.py) keeps: one
// datagram a line, the seconds since the peer started, what it was, the
// URI of a method and "rid" for a retransmitted invoke, tab-separated.
#pragma once

#include <string>
#include <vector>

#include "testing/tab_fields.h"

struct GatewayDatagram {
  double at = 0;
  std::string kind;  // connect, get, post, disconnect, ack, abort or datagram
  std::string uri;
  bool retransmitted = false;
};

inline std::vector<GatewayDatagram> ReadGatewayLog(const std::string& path) {
  std::vector<GatewayDatagram> datagrams;
  for (const std::vector<std::string>& fields : ReadTabLog(path, 4)) {
    datagrams.push_back({std::stod(fields[0]), fields[1], fields[2], fields[3] == "rid"});
  }
  return datagrams;
}

// The datagrams of one kind, in the order they came.
inline std::vector<GatewayDatagram> GatewayDatagramsOf(const std::vector<GatewayDatagram>& all,
                                                       const std::string& kind) {
  std::vector<GatewayDatagram> found;
  for (const GatewayDatagram& datagram : all) {
    if (datagram.kind == kind) found.push_back(datagram);
  }
  return found;
}
