#include "stack/server/tests/srv_clients.h"

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/net/winsock.h"
#include "testing/peer_process.h"

CurlResult RunCurl(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"curl", "-s", "-i"};
  argv.insert(argv.end(), args.begin(), args.end());
  CurlResult result;
  result.exitCode = RunCommand(argv, "", &result.output);
  return result;
}

RawClient::RawClient(int port) {
  m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (m_socket >= 0 && connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(m_socket);
    m_socket = -1;
  }
}

RawClient::~RawClient() {
  if (m_socket >= 0) closesocket(m_socket);
}

bool RawClient::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string RawClient::ReadToEnd(int timeoutMs, bool* closed) {
  std::string text;
  if (closed != nullptr) *closed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return text;
    pollfd p{m_socket, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return text;
    char buffer[4096];
    const ssize_t n = recv(m_socket, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed != nullptr) *closed = true;
      return text;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

int SettledThreadCount() {
  int last = ThreadCount();
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const int now = ThreadCount();
    if (now == last) return now;
    last = now;
  }
  return last;
}

bool ThreadsDropTo(int count) {
  for (int i = 0; i < 100; ++i) {
    if (ThreadCount() <= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
