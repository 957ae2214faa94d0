// tinyproxy on 127.0.0.1 demanding a Basic login, with its configuration,
// pid file and log (level Info: the log names each request) in a folder
// of the test's; stopped when the object goes.
#pragma once

#include <string>

#include "testing/peer_process.h"

class LoginProxy {
 public:
  // False with the reason in Error() when tinyproxy does not come up.
  bool Start(const std::string& folder, const std::string& user, const std::string& password);
  int Port() const { return m_port; }
  std::string Log() const { return ReadFileText(m_log); }
  const std::string& Error() const { return m_error; }

 private:
  PeerProcess m_process;
  int m_port = 0;
  std::string m_log;
  std::string m_error;
};
