#include "testing/gateway_peer.h"

#include <cstdio>

namespace {

// Kannel's boxes may take long to start on a loaded machine, and to stop.
constexpr int kStartTimeoutMs = 200000;  // three tries of the script, each up to a minute
constexpr int kStopGraceMs = 30000;

}  // namespace

bool GatewayPeer::Start() {
  Stop();
  m_folder = MakeTempDir();
  if (m_folder.empty()) {
    m_error = "cannot make a work folder";
    return false;
  }
  if (!m_process.Start({Python(), PeerScript("gateway_peer.py"), m_folder})) {
    m_error = m_process.Error();
    Stop();
    return false;
  }
  // The peer prints "READY ..." when the gateway answers, or "ERROR <why>" and ends.
  const std::string line = m_process.WaitForLine("READY ", kStartTimeoutMs);
  char host[16] = {};
  if (std::sscanf(line.c_str(), "READY http=%d relay=%d host=%15s", &m_httpPort, &m_relayPort, host) != 3) {
    m_error = m_process.Error();
    Stop();
    return false;
  }
  m_host = host;
  m_error.clear();
  return true;
}

void GatewayPeer::Stop() {
  m_process.Stop(kStopGraceMs);
  RemoveTree(m_folder);
  m_folder.clear();
}

std::string GatewayPeer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_httpPort) + path;
}
