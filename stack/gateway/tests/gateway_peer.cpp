#include "gateway_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 45000;

}  // namespace

bool GatewayPeer::Start() {
  char pattern[] = "/tmp/marlix-gateway-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    m_error = "cannot make a work folder";
    return false;
  }
  m_folder = pattern;
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    m_error = "cannot make pipes";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string script = std::string(MARLIX_SOURCE_DIR) + "/stack/gateway/tests/peers/gateway_peer.py";
  // The system's python3: a version manager's shim starts slowly.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string folder = m_folder;
  char* argv[] = {const_cast<char*>(python), const_cast<char*>(script.c_str()), folder.data(), nullptr};
  const int rc = posix_spawnp(&m_pid, python, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  m_toPeer = in[1];
  m_fromPeer = out[0];
  if (rc != 0) {
    m_pid = -1;
    m_error = "cannot start python3";
    return false;
  }
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{m_fromPeer, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c = 0;
    if (read(m_fromPeer, &c, 1) != 1) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (std::sscanf(line.c_str(), "READY http=%d relay=%d", &m_httpPort, &m_relayPort) == 2) return true;
    if (line.rfind("ERROR ", 0) == 0) break;
    line.clear();
  }
  m_error = line.empty() ? "the gateway did not start" : line;
  Stop();
  return false;
}

void GatewayPeer::Stop() {
  if (m_toPeer >= 0) close(m_toPeer);
  m_toPeer = -1;
  if (m_pid > 0) {
    int status = 0;
    for (int i = 0; i < 300 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
  }
  if (m_fromPeer >= 0) close(m_fromPeer);
  m_fromPeer = -1;
  if (!m_folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    m_folder.clear();
  }
}

std::string GatewayPeer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_httpPort) + path;
}
