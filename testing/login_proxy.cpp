#include "testing/login_proxy.h"

#include <fstream>

bool LoginProxy::Start(const std::string& folder, const std::string& user, const std::string& password) {
  m_log = folder + "/tinyproxy.log";
  const std::string config = folder + "/tinyproxy.conf";
  // tinyproxy is told its port in its configuration, written afresh for each port tried.
  const bool up = m_process.StartOnFreePort([&](int port) {
    std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                          << "BasicAuth " << user << " " << password << "\nAllow 127.0.0.1\nLogLevel Info\nLogFile \""
                          << m_log << "\"\nPidFile \"" << folder << "/tinyproxy.pid\"\n";
    return std::vector<std::string>{"tinyproxy", "-d", "-c", config};
  });
  m_port = up ? m_process.Port() : 0;
  if (!up) m_error = m_process.Error();
  return up;
}
