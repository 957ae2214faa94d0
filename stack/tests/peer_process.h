// Test peers: programs started by a test on 127.0.0.1 and stopped after it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Starts the program with its standard output on a pipe; false when it cannot run.
  bool Start(const std::vector<std::string>& argv, const std::string& workDir = "");
  // Reads output lines until one contains `marker`; that line, or "" after the time-out or at the end.
  std::string WaitForLine(const std::string& marker, int timeoutMs);
  void Stop();
  bool Running() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_pending;
};

// Runs a command to its end; answers its exit status (-1 when it cannot run).
int RunCommand(const std::vector<std::string>& argv, const std::string& workDir = "");
// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLocalPort();
// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs);
// A fresh temporary folder, removed by the caller.
std::string MakeTempDir();
void RemoveTree(const std::string& path);
std::string PeerScript(const std::string& name);
// The system's python3 (a version manager's shim starts slowly).
std::string Python();
std::string ReadFileText(const std::string& path);
