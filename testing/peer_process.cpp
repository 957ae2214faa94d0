#include "testing/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/net/winsock.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Spawns argv in a process group of its own with the given descriptors as its
// standard input, output and error output (-1: /dev/null; a peer's error
// output always goes there: a peer left behind by a crashed test then holds
// no pipe that CTest waits on). The callers' pipes are close-on-exec, so no
// peer holds another's open. Answers the pid, or -1 with `error` set.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir, int input, int output, int errors,
            std::string& error) {
  if (argv.empty()) {
    error = "no program given";
    return -1;
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (errors >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot run " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

// Waits up to `milliseconds` for the process to end, leaving it unreaped so
// that its pid (and process group id) stays its own.
bool Ended(pid_t pid, int milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid) {
      return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Whether something accepts a connection on 127.0.0.1:port right now.
bool PortAnswers(int port) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  closesocket(s);
  return up;
}

}  // namespace

bool PeerProcess::Start(const std::vector<std::string>& argv, const std::string& workDir) {
  Stop();
  m_error.clear();
  m_name = argv.empty() ? "" : argv[0];
  if (argv.size() > 1) m_name += " " + std::filesystem::path(argv[1]).filename().string();
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) {
    m_error = "cannot make a pipe";
    return false;
  }
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    m_error = "cannot make a pipe";
    return false;
  }
  m_pid = Spawn(argv, workDir, input[0], output[1], -1, m_error);
  close(input[0]);
  close(output[1]);
  m_input = input[1];
  m_output = output[0];
  if (m_pid <= 0) {
    Stop();
    return false;
  }
  return true;
}

bool PeerProcess::StartServer(const std::vector<std::string>& argv, int timeoutMs) {
  if (!Start(argv)) return false;
  const std::string line = WaitForLine("PORT ", timeoutMs);
  m_port = line.empty() ? 0 : std::atoi(line.c_str() + line.find("PORT ") + 5);
  if (m_port <= 0 && m_error.empty()) m_error = m_name + " printed no port: " + line;
  return m_port > 0;
}

bool PeerProcess::StartTlsServer(const std::vector<std::string>& options, const std::string& workDir,
                                 int timeoutMs) {
  std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-www"};
  argv.insert(argv.end(), options.begin(), options.end());
  if (!Start(argv, workDir)) return false;
  // "ACCEPT 127.0.0.1:<port>", printed once the server listens.
  const std::string line = WaitForLine("ACCEPT ", timeoutMs);
  const std::size_t colon = line.rfind(':');
  m_port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
  if (m_port <= 0 && m_error.empty()) m_error = m_name + " named no port: " + line;
  return m_port > 0;
}

bool PeerProcess::StartOnFreePort(const std::function<std::vector<std::string>(int port)>& argvFor, int timeoutMs) {
  // A server that could not listen ends at once; one that still runs a
  // moment after its port answered is the one listening there.
  constexpr int kSettleMs = 100;
  constexpr int kAttempts = 5;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int port = FreeLocalPort();
    if (port == 0) {
      m_error = "no free port on 127.0.0.1";
      return false;
    }
    if (!Start(argvFor(port))) return false;
    while (!Ended(m_pid, 0)) {
      if (PortAnswers(port) && !Ended(m_pid, kSettleMs)) {
        m_port = port;
        return true;
      }
      if (Clock::now() >= deadline) {
        m_error =
            m_name + " did not answer on port " + std::to_string(port) + " within " + std::to_string(timeoutMs) + " ms";
        Stop();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  m_error = m_name + " ended before it answered, on " + std::to_string(kAttempts) + " free ports";
  Stop();
  return false;
}

std::string PeerProcess::WaitForLine(const std::string& marker, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::size_t newline;
    while ((newline = m_pending.find('\n')) != std::string::npos) {
      m_lastLine = m_pending.substr(0, newline);
      m_pending.erase(0, newline + 1);
      if (m_lastLine.find(marker) != std::string::npos) return m_lastLine;
    }
    bool ended = m_output < 0;
    if (!ended) {
      pollfd ready{m_output, POLLIN, 0};
      if (poll(&ready, 1, MillisecondsLeft(deadline)) <= 0) {
        m_error = m_name + " printed no line with \"" + marker + "\" within " + std::to_string(timeoutMs) + " ms";
        return "";
      }
      char buffer[512];
      const ssize_t n = read(m_output, buffer, sizeof buffer);
      ended = n <= 0;
      if (!ended) m_pending.append(buffer, static_cast<std::size_t>(n));
    }
    if (ended) {
      m_error = m_name + " ended its output without a line with \"" + marker + "\"";
      if (!m_lastLine.empty()) m_error += "; its last line: " + m_lastLine;
      return "";
    }
  }
}

void PeerProcess::Stop(int graceMs) {
  CloseFd(m_input);
  if (m_pid > 0) {
    kill(-m_pid, SIGTERM);
    const bool ended = Ended(m_pid, graceMs);
    // Whatever of the group is still there (all of it when the peer did not
    // end in time) is killed while the peer's pid still names the group.
    kill(-m_pid, SIGKILL);
    if (!ended) kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  CloseFd(m_output);
  m_pending.clear();
  m_lastLine.clear();
  m_port = 0;
}

int PeerProcess::EndWith(int signal, int timeoutMs) {
  if (m_pid <= 0) return -1;
  kill(m_pid, signal);
  int status = 0;
  const bool ended = Ended(m_pid, timeoutMs);
  if (ended) {
    // What it left of its group goes with it, while its pid still names the group.
    kill(-m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  Stop();
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunCommand(const std::vector<std::string>& argv, const std::string& workDir, std::string* output,
               std::string* errors, ProcessUsage* usage) {
  struct Stream {
    std::string* text;
    int ends[2] = {-1, -1};
  } streams[2] = {{output}, {errors}};
  for (Stream& stream : streams) {
    if (stream.text == nullptr) continue;
    stream.text->clear();
    if (pipe2(stream.ends, O_CLOEXEC) != 0) return -1;
  }
  std::string error;
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv, workDir, -1, streams[0].ends[1], streams[1].ends[1], error);
  for (Stream& stream : streams) CloseFd(stream.ends[1]);
  // Both pipes are read as they fill, so neither stream can stall the program.
  for (;;) {
    pollfd ready[2];
    nfds_t count = 0;
    for (Stream& stream : streams) {
      if (stream.ends[0] >= 0) ready[count++] = {stream.ends[0], POLLIN, 0};
    }
    if (count == 0) break;
    if (poll(ready, count, -1) < 0 && errno != EINTR) break;
    for (Stream& stream : streams) {
      if (stream.ends[0] < 0) continue;
      for (nfds_t i = 0; i < count; ++i) {
        if (ready[i].fd != stream.ends[0] || ready[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(stream.ends[0], buffer, sizeof buffer);
        if (n > 0) {
          stream.text->append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          CloseFd(stream.ends[0]);
        }
      }
    }
  }
  for (Stream& stream : streams) CloseFd(stream.ends[0]);
  if (pid <= 0) return -1;
  int status = 0;
  rusage used{};
  wait4(pid, &status, 0, &used);
  if (usage != nullptr) {
    usage->seconds = std::chrono::duration<double>(Clock::now() - start).count();
    usage->peakKb = used.ru_maxrss;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLocalPort() {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  closesocket(s);
  return port;
}

bool WaitForPort(int port, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (PortAnswers(port)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

std::string PeerScript(const std::string& name) { return std::string(MARLIX_SOURCE_DIR) + "/testing/peers/" + name; }

std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marlix-test-XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
