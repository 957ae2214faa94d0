// A peer program (HTTP server, TLS server, proxy) started by a test and
// stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Starts the program; with `readPort` its first output line is read as the port it listens on.
  bool Start(const std::vector<std::string>& argv, bool readPort);
  void Stop();
  int Port() const { return port_; }

  // A free TCP port on 127.0.0.1 for peers that cannot choose their own.
  static int FreePort();
  // Waits until something accepts connections on 127.0.0.1:port.
  static bool WaitForListener(int port, int milliseconds);
  // Runs a program to its end; true when it exited with 0.
  static bool Run(const std::vector<std::string>& argv);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string LoadingPeerScript(const char* name);
