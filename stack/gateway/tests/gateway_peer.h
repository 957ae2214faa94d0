// Starts the test gateway (Kannel in front of a local HTTP server, with a
// lossy relay) on 127.0.0.1 and stops it again.
#pragma once

#include <sys/types.h>

#include <string>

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
  int HttpPort() const { return m_httpPort; }
  int RelayPort() const { return m_relayPort; }
  std::string Url(const std::string& path) const;

 private:
  pid_t m_pid = -1;
  int m_toPeer = -1;
  int m_fromPeer = -1;
  int m_httpPort = 0;
  int m_relayPort = 0;
  std::string m_folder;
  std::string m_error;
};
