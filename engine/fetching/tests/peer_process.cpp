/*
 * Runs helper programs for tests, either in the background until stopped or to their end, and
 * finds or probes loopback ports for them. A background program gets its own process group so that
 * stopping it also reaches the processes it started. Its port comes from its first output line, or
 * the caller picks a free one beforehand and then waits until a connection succeeds.
 */
#include "engine/fetching/tests/peer_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The pointers borrow from argv, which must outlive them. execvp wants non-const pointers and a
// null at the end.
std::vector<char*> Pointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool PeerProcess::Start(const std::vector<std::string>& argv, bool readPort) {
  int out[2];
  if (pipe(out) != 0) return false;
  std::vector<char*> args = Pointers(argv);
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // Makes the child leader of a new group whose id is its pid, which is what Stop signals with
    // the negative pid.
    setpgid(0, 0);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  if (!readPort) {
    close(out[0]);
    return true;
  }
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // If the program could not be executed, the child exits, the pipe closes without a byte and the
  // empty line gives 0, so Start returns false.
  port_ = std::atoi(line.c_str());
  return port_ > 0;
}

void PeerProcess::Stop() {
  // Lets the destructor follow an explicit Stop, and keeps -1 away from kill, where it would
  // address every process the test may signal.
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  // The group does not exist until the child has run setpgid; the direct signal reaches it even
  // before that.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int PeerProcess::FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // Port 0 from the zeroed address lets the system choose; getsockname then tells which port it
  // was. On failure the result stays 0.
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(s);
  return port;
}

bool PeerProcess::WaitForListener(int port, int milliseconds) {
  // Only the sleeps are counted: 120 milliseconds give three attempts, at 0, 50 and 100, and zero
  // gives none.
  for (int waited = 0; waited < milliseconds; waited += 50) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool PeerProcess::Run(const std::vector<std::string>& argv) {
  std::vector<char*> args = Pointers(argv);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int null = open("/dev/null", 1);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal counts as failure, as does the 127 of a program that could not be executed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LoadingPeerScript(const char* name) {
  return std::string(MARLIX_SOURCE_DIR) + "/engine/fetching/tests/peers/" + name;
}
