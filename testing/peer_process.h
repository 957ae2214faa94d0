// Peer programs for the tests: a server, proxy, gateway or tool that a test
// starts on 127.0.0.1 and stops after it, and the few process, port and
// folder helpers the tests around them need.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A program running beside the test in a process group of its own, with its
// standard output on a pipe the test reads, its standard input on a pipe that
// closes when the peer is stopped (a peer may take that as its signal to end)
// and its error output discarded. Stopped, with everything it started, when
// the object goes.
class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Starts the program (searched on the PATH), in `workDir` when given; false
  // with the reason in Error() when it cannot run.
  bool Start(const std::vector<std::string>& argv, const std::string& workDir = "");
  // Starts a server that prints "PORT <n>" once it listens and waits for that
  // line; Port() then answers n. False with the reason in Error().
  bool StartServer(const std::vector<std::string>& argv, int timeoutMs = 10000);
  // Starts openssl s_server -www on 127.0.0.1 at a port it chooses itself
  // and names in its "ACCEPT" line, so nothing can take the port between its
  // choice and the server's listening; `options` are s_server's own
  // (certificate, key, ...). Port() then answers the port. False with the
  // reason in Error().
  bool StartTlsServer(const std::vector<std::string>& options, const std::string& workDir = "",
                      int timeoutMs = 10000);
  // Starts a server that is told its port on its command line, `argvFor(port)`
  // for a port that was free a moment before, and waits until that port
  // answers while the server still runs; when the server ends instead (the
  // port was taken in between) another port is tried. Port() then answers
  // the port. False with the reason in Error().
  bool StartOnFreePort(const std::function<std::vector<std::string>(int port)>& argvFor, int timeoutMs = 10000);
  // Reads output lines until one contains `marker`: that line, or "" with the
  // reason in Error() after the time-out or when the output ends.
  std::string WaitForLine(const std::string& marker, int timeoutMs);
  // Closes its input and asks its process group to end; after `graceMs` the
  // group is killed.
  void Stop(int graceMs = 2000);
  // Sends the program itself (not its group) `signal` and waits up to
  // `timeoutMs` for it to end, then stops what is left as Stop does: its
  // exit code, or -1 when a signal ended it or it did not end in time.
  int EndWith(int signal, int timeoutMs);

  bool Running() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  int Port() const { return m_port; }
  const std::string& Error() const { return m_error; }

 private:
  pid_t m_pid = -1;
  int m_input = -1;
  int m_output = -1;
  int m_port = 0;
  std::string m_name;      // the program and its first argument, for messages
  std::string m_pending;   // output read past the last line handed out
  std::string m_lastLine;  // the last whole line read
  std::string m_error;
};

// What a program that ran to its end used: the time from its start to its
// end and its peak resident memory (for benchmarks of whole processes).
struct ProcessUsage {
  double seconds = 0;
  long peakKb = 0;
};

// Runs a program to its end with its standard input on /dev/null; its
// standard output goes to `output` and its error output to `errors` when
// given, and each is dropped otherwise; what it used goes to `usage` when
// given. Answers its exit status, -1 when it could not run or was killed.
int RunCommand(const std::vector<std::string>& argv, const std::string& workDir = "", std::string* output = nullptr,
               std::string* errors = nullptr, ProcessUsage* usage = nullptr);

// A TCP port on 127.0.0.1 that was free a moment ago (0 when none was had).
int FreeLocalPort();
// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs);

// The system's python3 (a version manager's shim starts slowly).
std::string Python();
// The path of a script in testing/peers/.
std::string PeerScript(const std::string& name);

// A fresh temporary folder, "" when none could be made; the caller removes it.
std::string MakeTempDir();
void RemoveTree(const std::string& path);
// A file's bytes, "" when it cannot be read.
std::string ReadFileText(const std::string& path);
