// Clients for the server tests: curl, and a plain socket for what curl
// cannot send. Both talk to 127.0.0.1 only.
#pragma once

#include <string>
#include <vector>

struct CurlResult {
  int exitCode = -1;  // -1: curl could not be run
  std::string output;
};

// Runs curl with `-s -i` and the arguments; curl's standard output is kept.
CurlResult RunCurl(const std::vector<std::string>& args);

// A connection to 127.0.0.1:port; closed by the destructor.
class RawClient {
 public:
  explicit RawClient(int port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return m_socket >= 0; }
  bool Send(const std::string& bytes);
  // Everything until the server closes, or what came before the time-out.
  std::string ReadToEnd(int timeoutMs, bool* closed = nullptr);

 private:
  int m_socket = -1;
};

// The number of threads of this process. A joined thread leaves the
// system's list a moment after its routine has returned, hence the waits.
int ThreadCount();
int SettledThreadCount();
// Waits up to two seconds for the count to fall to `count` or below.
bool ThreadsDropTo(int count);
