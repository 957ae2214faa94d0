#include "testing/login_proxy.h"

#include <fstream>

bool LoginProxy::Start(const std::string& folder, const std::string& user, const std::string& password) {
  m_port = FreeLocalPort();
  m_log = folder + "/tinyproxy.log";
  const std::string config = folder + "/tinyproxy.conf";
  std::ofstream(config) << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                        << "BasicAuth " << user << " " << password << "\nAllow 127.0.0.1\nLogLevel Info\nLogFile \""
                        << m_log << "\"\nPidFile \"" << folder << "/tinyproxy.pid\"\n";
  if (!m_process.Start({"tinyproxy", "-d", "-c", config})) {
    m_error = m_process.Error();
    return false;
  }
  if (!WaitForPort(m_port, 5000)) {
    m_error = "tinyproxy did not start";
    return false;
  }
  return true;
}
