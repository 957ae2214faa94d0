// openssl s_server as a peer while other programs take ports all the time,
// as the peers of a parallel test run do: the port the tests are told is the
// server's own, never one that another program took first.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <utility>

#include "testing/peer_process.h"
#include "testing/test_certificates.h"

namespace {

// Listens at ports of the kernel's choosing, one after the other, each held
// for a second, until told to stop.
class PortTaker {
 public:
  PortTaker() : m_thread([this] { Run(); }) {}
  ~PortTaker() {
    m_stop = true;
    m_thread.join();
  }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    std::deque<std::pair<Clock::time_point, int>> held;
    while (!m_stop) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) listen(fd, 1);
      held.emplace_back(Clock::now(), fd);
      while (!held.empty() && Clock::now() - held.front().first > std::chrono::seconds(1)) {
        close(held.front().second);
        held.pop_front();
      }
    }
    for (const auto& [since, fd] : held) close(fd);
  }

  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(TlsServer, AnswersOnItsOwnPortWhileOthersTakePorts) {
  const TestCertificates& certificates = TestCertificates::Get();
  ASSERT_TRUE(certificates.Made()) << certificates.Error();
  PortTaker taker;
  for (int i = 0; i < 5; ++i) {
    PeerProcess server;
    ASSERT_TRUE(server.StartTlsServer({"-cert", certificates.Path("leaf.pem"), "-key", certificates.Path("leaf.key")}))
        << server.Error();
    std::string page;
    EXPECT_EQ(RunCommand({"curl", "-sk", "--max-time", "10", "https://127.0.0.1:" + std::to_string(server.Port()) + "/"},
                         "", &page),
              0);
    // s_server -www answers with a page that names itself.
    EXPECT_NE(page.find("s_server"), std::string::npos) << "port " << server.Port() << ": " << page;
  }
}

}  // namespace
