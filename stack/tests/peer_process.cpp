#include "stack/tests/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/net/winsock.h"

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir, int outFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
  if (outFd >= 0) dup2(outFd, 1);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  if (outFd < 0) dup2(null, 1);
  dup2(null, 2);
  setpgid(0, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

}  // namespace

PeerProcess::~PeerProcess() { Stop(); }

bool PeerProcess::Start(const std::vector<std::string>& argv, const std::string& workDir) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  m_pid = Spawn(argv, workDir, fds[1]);
  close(fds[1]);
  m_out = fds[0];
  return m_pid > 0;
}

std::string PeerProcess::WaitForLine(const std::string& marker, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::size_t newline;
    while ((newline = m_pending.find('\n')) != std::string::npos) {
      std::string line = m_pending.substr(0, newline);
      m_pending.erase(0, newline + 1);
      if (line.find(marker) != std::string::npos) return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || m_out < 0) return "";
    pollfd p{m_out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
    char buffer[512];
    const ssize_t n = read(m_out, buffer, sizeof buffer);
    if (n <= 0) return "";
    m_pending.append(buffer, static_cast<std::size_t>(n));
  }
}

void PeerProcess::Stop() {
  if (m_pid > 0) {
    kill(-m_pid, SIGTERM);
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
      kill(-m_pid, SIGKILL);
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
  }
  if (m_out >= 0) close(m_out);
  m_out = -1;
}

int RunCommand(const std::vector<std::string>& argv, const std::string& workDir) {
  const pid_t pid = Spawn(argv, workDir, -1);
  if (pid <= 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLocalPort() {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(s);
  return ntohs(address.sin_port);
}

bool WaitForPort(int port, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    closesocket(s);
    if (up) return true;
    usleep(20000);
  }
  return false;
}

std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marlix-stack-XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

std::string PeerScript(const std::string& name) { return std::string(MARLIX_SOURCE_DIR) + "/stack/tests/peers/" + name; }

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
