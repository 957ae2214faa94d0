// The test gateway: Kannel's bearerbox and wapbox in front of a local HTTP
// server, with a lossy relay (peers/gateway_peer.py). The server and the
// relay are on 127.0.0.1, the gateway's UDP ports 9200 and 9201 on a
// loopback address of their own (Host()), where no gateway the machine
// runs is in the way. Started by a test or benchmark and stopped again.
#pragma once

#include <string>

#include "testing/peer_process.h"

class GatewayPeer {
 public:
  GatewayPeer() = default;
  ~GatewayPeer() { Stop(); }
  GatewayPeer(const GatewayPeer&) = delete;
  GatewayPeer& operator=(const GatewayPeer&) = delete;

  // False with the reason in Error() when the gateway did not come up.
  bool Start();
  void Stop();

  const std::string& Error() const { return m_error; }
  // The gateway's address, such as "127.31.7.2".
  const std::string& Host() const { return m_host; }
  int HttpPort() const { return m_httpPort; }
  int RelayPort() const { return m_relayPort; }
  std::string Url(const std::string& path) const;

 private:
  PeerProcess m_process;
  int m_httpPort = 0;
  int m_relayPort = 0;
  std::string m_host;
  std::string m_folder;
  std::string m_error;
};
